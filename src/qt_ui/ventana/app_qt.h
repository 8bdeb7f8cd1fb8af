#pragma once

// El arranque del programa: una sola copia por base, el almacén, la primera vez, la entrada,
// el turno de caja y la ventana principal.

#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include <QApplication>
#include <QString>

#include "nucleo/fila.h"

class QWidget;

namespace bruvela {

class Database;

// Estados de salida además del del bucle de eventos.
inline constexpr int SALIDA_ABANDONO = 0;     // primera vez, entrada o turno cancelados
inline constexpr int SALIDA_YA_ABIERTO = 1;   // otra copia tiene la base
inline constexpr int SALIDA_SIN_ALMACEN = 2;  // la base no abre o no se puede preparar
inline constexpr int SALIDA_FALLA = 3;        // una falla llegó hasta el borde del arranque

// El borde del bucle de eventos: lo que una ranura o un evento deja escapar se atrapa aquí, se anota
// en la bitácora y se muestra en español; el programa sigue. Es el único `catch (...)` de la interfaz.
class AplicacionBruvela : public QApplication {
 public:
  AplicacionBruvela(int& argc, char** argv);
  bool notify(QObject* receptor, QEvent* evento) override;
};

// Anota la falla en curso (`falla`) y la muestra por el kit. Mientras se muestra una, las que
// lleguen solo se anotan (un evento de pintura que falla no abre avisos sin fin).
void atender_falla_del_borde(const QString& origen, std::exception_ptr falla);

// Toma la aplicación de Qt que ya corre o crea una. El primer argumento es la ruta de la base.
int main(int argc, char** argv);

// true cuando ya se puede usar el sistema: tenía empleados o la primera vez se completó.
bool estrenar(Database& db);
bool hace_falta_estrenar(Database& db);

// Guarda la imagen como logo del negocio y devuelve su nombre de archivo; lanza si no puede.
using GuardarLogo = std::function<QString(const QString& ruta)>;
// (nombre del negocio, nombre del logo guardado o nullopt). Sin `guardar`, el logo del programa.
std::pair<QString, std::optional<QString>> pedir_nombre_y_logo(QWidget* padre = nullptr, GuardarLogo guardar = {});
// true cuando quedó el primer administrador (y el catálogo de ejemplo).
bool crear_primer_admin(Database& db, QWidget* padre = nullptr);
// Si la corrida anterior murió, lo dice una vez y dónde quedó su rastro.
void avisar_de_la_caida_anterior(QWidget* padre = nullptr);
// Revisa el archivo (quick_check) en otro hilo y, si tiene daños, lo avisa sobre `ventana`.
void revisar_integridad_en_segundo_plano(const QString& ruta, QWidget* ventana);
// true cuando hay un turno abierto al terminar (o no se pudo saber).
bool resolver_turno(Database& db, const Fila& empleado, QWidget* padre = nullptr);

}  // namespace bruvela
