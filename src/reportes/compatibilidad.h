#pragma once

// La revisión de compatibilidad: mide esta computadora (Windows, memoria, disco y pantalla), la
// califica de 0 a 100 con un veredicto en palabras y dibuja la página con los requisitos.

#include <optional>
#include <vector>

#include <QImage>
#include <QString>
#include <QStringList>

#include "plataforma/sistema.h"
#include "reportes/reporte.h"

namespace bruvela {

inline const QString NO_SE_PUDO_DETECTAR = QStringLiteral("No se pudo detectar");

struct ParteDiagnostico {
  QString etiqueta;
  QString detectado;
  int puntos = 0;
  int maximo = 0;
};

struct Diagnostico {
  int puntaje = 0;
  QString veredicto;
  std::vector<ParteDiagnostico> partes;  // sistema, memoria, disco y pantalla, en ese orden
};

struct MedidasPantalla {
  int ancho = 1920;
  int alto = 1080;
  int escala = 100;  // por ciento
};

// La pantalla principal en pixeles de verdad: la geometría de Qt por su devicePixelRatio (Qt 6
// siempre escala y deja los puntos por pulgada lógicos en 96), y la escala como ese factor × 100.
// 1920 × 1080 al 100 % si no hay pantalla.
MedidasPantalla medidas_de_pantalla();

QString veredicto_de(int puntaje);
// Verde cuando se alcanzó el máximo (o no hay máximo), rojo con 0 puntos, ámbar en medio.
QString color_por_puntaje(int puntos, int maximo);
// El fondo de una caja destacada por el color de su barra.
QString fondo_por_color(const QString& color_barra);

// La calificación de unos hechos ya medidos.
Diagnostico calificar_equipo(const plataforma::HechosEquipo& hechos, const MedidasPantalla& pantalla);
// Mide y califica. Las tres medidas de la pantalla se usan tal cual solo si vienen las tres; si no,
// se mide la pantalla. Sin `hechos`, se leen del sistema (el disco es el de la carpeta del programa).
Diagnostico diagnostico_equipo(std::optional<int> ancho = std::nullopt, std::optional<int> alto = std::nullopt,
                               std::optional<int> escala = std::nullopt,
                               const std::optional<plataforma::HechosEquipo>& hechos = std::nullopt);

// Los textos de la página.
QString introduccion_compatibilidad();
const QStringList& REQUISITOS_MINIMOS();
const QStringList& REQUISITOS_RECOMENDADOS();
inline const QString TITULO_LIMITACION = QStringLiteral("Una limitación a tener en cuenta");
QString texto_limitacion();

// La página (900 de ancho de fábrica); sin diagnóstico solo lleva los requisitos.
QImage generar_compatibilidad_imagen(const QString& nombre_negocio, const std::optional<Diagnostico>& diagnostico,
                                     const OpcionesReporte& opciones = {});

}  // namespace bruvela
