#pragma once

// Paleta y hoja de estilo de todas las pantallas, y las preferencias de apariencia guardadas.

#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "nucleo/claves_config.h"

class QApplication;
class QLabel;
class QPushButton;
class QWidget;

namespace bruvela {

class Database;

// ----- Colores fijos -----
inline const QString PRIMARIO_DE_FABRICA = QStringLiteral("#1565c0");
inline const QString PRIMARIO_OSCURO_DE_FABRICA = QStringLiteral("#0d47a1");
inline const QString EXITO = QStringLiteral("#2e7d32");
inline const QString EXITO_OSCURO = QStringLiteral("#1b5e20");
inline const QString PELIGRO = QStringLiteral("#c62828");
inline const QString FONDO = QStringLiteral("#f5f6fa");
inline const QString FONDO_ALT = QStringLiteral("#eeeeee");
inline const QString COLOR_RAIL = FONDO_ALT;
inline const QString TEXTO_NEUTRO = QStringLiteral("#333333");  // texto de los botones neutros
inline const QString BORDE = QStringLiteral("#d0d3d9");
inline const QString BORDE_BOTON = QStringLiteral("#b9bfc7");
inline const QString ENCABEZADO_TABLA_DE_FABRICA = QStringLiteral("#e3e7ef");
inline const QString TEXTO_ENCABEZADO_TABLA_DE_FABRICA = QStringLiteral("#222222");
inline const QString ZEBRA_DE_FABRICA = QStringLiteral("#f2f4f8");
inline const QString AZUL_SUAVE = QStringLiteral("#e3f2fd");
inline const QString AZUL = QStringLiteral("#1565c0");
inline const QString AZUL_OSCURO = QStringLiteral("#0d47a1");
inline const QString VIOLETA = QStringLiteral("#7b1fa2");
inline const QString VIOLETA_OSCURO = QStringLiteral("#4a148c");
inline const QString TEXTO = QStringLiteral("#1a1a1a");
inline const QString TEXTO_TENUE = QStringLiteral("#555555");
inline const QString TEXTO_MUY_TENUE = QStringLiteral("#888888");
inline const QString COLOR_VENTAS = QStringLiteral("#ffb74d");
inline const QString COLOR_CAJA_DE_FABRICA = COLOR_VENTAS;
inline const QString TEXTO_VENTAS = QStringLiteral("#5c4200");
inline const QString O_FONDO = QStringLiteral("#1e1f22");
inline const QString O_PANEL = QStringLiteral("#2b2d30");
inline const QString O_ZEBRA = QStringLiteral("#26282c");
inline const QString O_BORDE = QStringLiteral("#3a3d41");
inline const QString O_ENCABEZADO = QStringLiteral("#2f3236");
inline const QString O_TEXTO = QStringLiteral("#e3e3e3");
inline const QString O_TEXTO_TENUE = QStringLiteral("#9aa0a6");
inline const QString FAMILIA_DE_FABRICA = QStringLiteral("Segoe UI");

inline constexpr int PT_CHICA = 11;
inline constexpr int PT_BASE = 12;
inline constexpr int PT_CAMPO = 13;
inline constexpr int PT_MEDIANA = 14;
inline constexpr int ANCHO_RAIL = 240;
inline constexpr int ANCHO_RAIL_PLEGADO = 58;

// ----- Valores vigentes (cambian con el color del sistema y la apariencia) -----
const QString& PRIMARIO();
const QString& PRIMARIO_OSCURO();
const QString& ENCABEZADO_TABLA();
const QString& TEXTO_ENCABEZADO_TABLA();
const QString& ZEBRA();
const QString& FAMILIA();

// ----- Tablas de la apariencia -----
struct OpcionEncabezado {
  QString clave, etiqueta, fondo, texto;  // fondo vacío: el PRIMARIO vigente
};
struct OpcionZebra {
  QString clave, etiqueta, color;
};
struct OpcionFuente {
  QString clave, etiqueta, familia;
};
const std::vector<OpcionEncabezado>& COLORES_ENCABEZADO();
const std::vector<OpcionZebra>& ESTILOS_ZEBRA();
const std::vector<OpcionFuente>& FUENTES();

// ----- Aritmética de colores -----
// Un color aquí es exactamente "#" y seis dígitos hexadecimales; lo demás no es color.
bool es_color(const QString& texto);
QString oscurecer(const QString& color, double factor = 0.75);  // no color: PRIMARIO_OSCURO_DE_FABRICA
QString aclarar(const QString& color, double factor = 0.55);    // no color: "#ffffff"

// ----- Lecturas y ajustes de la paleta -----
std::pair<QString, QString> color_encabezado(const QString& clave);
QString color_zebra(const QString& clave);
QString familia_de(const QString& clave);
// Vacío o algo que no es color: los azules de fábrica. Devuelve el PRIMARIO nuevo.
QString aplicar_color(const QString& color);
// Cada valor ausente (o mal formado) toma el de fábrica.
void aplicar_apariencia(const std::optional<QString>& encabezado = std::nullopt,
                        const std::optional<QString>& texto_encabezado = std::nullopt,
                        const std::optional<QString>& zebra = std::nullopt,
                        const std::optional<QString>& familia = std::nullopt);
void cargar_color_guardado(Database& db);
void cargar_apariencia(Database& db);

bool preferencia_guardada(Database& db, const QString& clave);
void guardar_preferencia(Database& db, const QString& clave, bool valor);
inline bool tema_oscuro_guardado(Database& db) { return preferencia_guardada(db, CLAVE_TEMA); }
inline void guardar_tema_oscuro(Database& db, bool v) { guardar_preferencia(db, CLAVE_TEMA, v); }
inline bool menu_plegado_guardado(Database& db) { return preferencia_guardada(db, CLAVE_MENU_PLEGADO); }
inline void guardar_menu_plegado(Database& db, bool v) { guardar_preferencia(db, CLAVE_MENU_PLEGADO, v); }

QString color_de_la_caja(Database& db);
QString color_del_rail(bool oscuro);
QString color_de_seccion(const QString& color, bool oscuro);

// ----- Hojas de estilo -----
QString hoja(bool oscuro = false);
QString hoja_de(const QWidget* padre);
QString estilo_boton(const QString& fondo, const QString& color_texto = QStringLiteral("white"),
                     const std::optional<QString>& hover = std::nullopt,
                     const std::optional<QString>& borde = std::nullopt);

// Lo que cambia de un botón a otro; lo de siempre es la mano al apuntar y estilo_boton.
struct FormaBoton {
  int alto = 34;  // alto mínimo (36 en los diálogos de configuración; 0: el de Qt)
  // El botón principal de una pantalla: 46 px, letra mediana y más relleno.
  bool grande = false;
  // No se vuelve el de omisión de su diálogo por tener el foco: Enter no lo pulsa.
  bool sin_omision = false;
  // Lleva como tooltip su ayuda (poner_ayuda).
  bool con_ayuda = false;
  std::optional<QString> hover;
  std::optional<QString> borde;
};

// El botón de todas las pantallas y diálogos.
QPushButton* crear_boton(const QString& texto, const QString& fondo,
                         const QString& color_texto = QStringLiteral("white"), QWidget* padre = nullptr,
                         const FormaBoton& forma = {});
// La banda de arriba de un diálogo o pantalla: el emoji, dos blancos y el título (sin emoji, solo el título).
QLabel* crear_encabezado(const QString& emoji, const QString& titulo, QWidget* padre = nullptr);
// Etiqueta con el nombre de objeto de su papel en la hoja ("encabezado", "etiqueta", "ayuda", "aviso", "cuenta").
QLabel* crear_etiqueta(const QString& texto, const char* rol, QWidget* padre = nullptr);

// Estilo Fusion, textos de Qt en español, español de México y las letras sustitutas.
void preparar_aplicacion(QApplication& app);

}  // namespace bruvela
