#pragma once

// Piezas que comparten los aplicadores de la bandeja: la lectura de los valores que manda el
// teléfono, las referencias a registros, la fusión de ediciones y los textos comunes.
// No es parte de la fachada del enlace: solo la usan los archivos bandeja*.cpp.

#include <cstdint>
#include <optional>
#include <stdexcept>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "nucleo/fila.h"
#include "nucleo/json.h"

namespace bruvela {
class Database;
}

namespace bruvela::movil::bandeja {

// Lo que devuelve un aplicador: la tabla y el id del registro que tocó, lo que hizo en palabras
// (vacío: nada que anotar en la auditoría) y los avisos para quien revisa.
struct Resultado {
  QString entidad;
  std::optional<std::int64_t> id;
  QString detalle;
  QStringList avisos;
};

// Con quién y desde dónde: el usuario válido del dueño del teléfono y el nombre del teléfono.
struct Origen {
  std::optional<QString> usuario;
  std::optional<QString> telefono;
};

using Aplicador = Resultado (*)(Database& db, const Json& op, const Origen& origen);

// Los nueve aplicadores.
Resultado venta(Database& db, const Json& op, const Origen& origen);
Resultado pedido_nuevo(Database& db, const Json& op, const Origen& origen);
Resultado pedido_abono(Database& db, const Json& op, const Origen& origen);
Resultado pedido_estado(Database& db, const Json& op, const Origen& origen);
Resultado cliente_nuevo(Database& db, const Json& op, const Origen& origen);
Resultado cliente_modificado(Database& db, const Json& op, const Origen& origen);
Resultado producto_nuevo(Database& db, const Json& op, const Origen& origen);
Resultado producto_entrada(Database& db, const Json& op, const Origen& origen);
Resultado producto_modificado(Database& db, const Json& op, const Origen& origen);

// Una operación con la forma equivocada (un objeto donde iba un número, ...): "La operación llegó incompleta."
class DatosIncompletos : public std::runtime_error {
 public:
  DatosIncompletos() : std::runtime_error("operación incompleta") {}
};

// ----- Texto y valores -----

QString de_json(const std::string& s);
// Los primeros `n` caracteres (puntos de código, no unidades UTF-16).
QString cortar(const QString& texto, qsizetype n);
// Primera letra en mayúscula y las demás en minúscula, para el principio de un mensaje.
QString con_mayuscula(const QString& que);
// El valor de `clave` en el objeto (null si falta); DatosIncompletos si `objeto` no es un objeto.
const Json& campo(const Json& objeto, const char* clave);
// Si el objeto trae la clave con algo que no es null.
bool trae(const Json& objeto, const char* clave);

QString texto(const Json& valor);
QString solo_digitos(const Json& valor);
const Json& datos_de(const Json& op);
std::int64_t entero(const Json& valor, const QString& que);
double dinero(const Json& valor, const QString& que);
double kilos(const Json& valor, const QString& que);
long long piezas(const Json& valor, const QString& que, bool permitir_cero = false);
QDateTime momento(Database& db, const Json& valor);
QString categoria(Database& db, const QString& escrita);
QString pesos(double monto);
// "#000123"
QString folio(std::int64_t id);
// El nombre del producto y, si la variante tiene tamaño o sabor, "(tamaño / sabor)".
QString texto_articulo(const Fila& variante);

// El id que nombra una referencia {id} o {uuid de la operación que lo creó}.
std::int64_t resolver(Database& db, const Json& ref, const QString& que);

// ----- Ediciones -----

struct Fusion {
  Json valores = Json::object();  // campo → valor que se guarda
  QStringList conflictos;         // campos que cambiaron aquí mientras tanto
};
// Campo por campo: lo del teléfono gana solo donde la computadora sigue con lo que el teléfono vio.
Fusion fusionar(const Json& actuales, const Json& nuevos, const Json& antes, const QStringList& campos);
QString aviso_de_conflictos(const QStringList& campos);

// ----- Permisos del dueño del teléfono -----

// Si quien tiene el teléfono puede `permiso` (un administrador activo puede todo). Sin usuario
// válido valen los permisos del cajero.
bool dueno_puede(Database& db, const std::optional<QString>& usuario, const QString& permiso);

}  // namespace bruvela::movil::bandeja
