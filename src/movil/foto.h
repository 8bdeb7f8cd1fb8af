#pragma once

// La foto del negocio que la app del teléfono guarda para trabajar sin red: catálogo, servicios,
// clientes, órdenes vigentes y lo que imprime en el comprobante. No lleva costos, datos fiscales
// ni nada de los empleados.

#include <optional>
#include <vector>

#include <QDate>
#include <QString>
#include <QStringList>

#include "nucleo/json.h"

namespace bruvela {
class Database;
}

namespace bruvela::movil {

inline constexpr int VERSION = 1;
inline const QString SISTEMA = QStringLiteral("bruvela");
inline const QString CLIENTE_SIN_FICHA = QStringLiteral("Cliente Mostrador");
inline const QString PALABRA_ORDEN = QStringLiteral("orden");
inline const QString PALABRA_ORDENES = QStringLiteral("órdenes");
inline constexpr int DIAS_DE_ENTREGADOS = 30;
inline constexpr int MAXIMO_DE_PEDIDOS = 2000;
inline constexpr int MAXIMO_DE_ARTICULOS = 20000;
inline constexpr int LADO_LOGO = 256;
// Lo que el teléfono puede mandar a la bandeja, en este orden.
const QStringList& OPERACIONES_QUE_ACEPTA();
// Los métodos que cobra el teléfono (las órdenes de lavado van aparte).
const QStringList& METODOS_DE_PAGO();

struct Unidad {
  QString clave;
  QString nombre;
  QString corto;
  int decimales = 0;
};
const std::vector<Unidad>& UNIDADES();

// La foto de `hoy` (el día del reloj de la base si no se da). `ruta_logo`: el logo del negocio, o nada.
Json generar_foto(Database& db, std::optional<QDate> hoy = std::nullopt,
                  const std::optional<QString>& ruta_logo = std::nullopt);

// SHA-256 en 64 hexadecimales minúsculos del JSON canónico de `datos`.
QString huella(const Json& datos);

// El logo reducido (nunca agrandado) a caber en LADO_LOGO × LADO_LOGO, como PNG en base64 estándar;
// vacío si no se puede. Guarda el último resultado por ruta y fecha de modificación.
QString logo_en_base64(const QString& ruta);

}  // namespace bruvela::movil
