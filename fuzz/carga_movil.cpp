// Lo que viene sellado dentro de un sobre del teléfono, ya descifrado: abrirlo y aplicarlo como
// bandeja nunca desborda la pila ni deja escapar otra cosa que los errores de una entrega mala, y el
// acuse siempre se puede sellar de vuelta.
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "movil/bandeja.h"
#include "movil/fernet.h"
#include "movil/movil.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"

using namespace bruvela;
using namespace bruvela::movil;

namespace {

struct Tienda {
  QTemporaryDir dir;
  std::unique_ptr<Database> db;
  QString llave = llave_de_sesion(QStringLiteral("clave-de-prueba"));
  Tienda() {
    db = std::make_unique<Database>(dir.filePath(QStringLiteral("fuzz.db")), reloj_fijo("2026-08-25 18:00:00"));
    db->crear_empleado(QStringLiteral("ana"), QStringLiteral("secreta123"), QStringLiteral("Ana"), false);
    db->abrir_turno(QStringLiteral("ana"), 100.0);
  }
};

Tienda& tienda() {
  static Tienda* t = new Tienda;
  return *t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* datos, std::size_t largo) {
  Tienda& t = tienda();
  const QByteArray claro(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(largo));
  Json sobre = {{"tipo", "movil_bandeja"}, {"version", 1}, {"cifrado", {{"kdf", "sha256-directo"}}}};
  sobre["carga"] =
      fernet::sellar(claro, *fernet::leer_llave(t.llave), 1700000000, QByteArray(fernet::LARGO_IV, 'v')).toStdString();
  Json carga;
  try {
    carga = abrir_con_llave(sobre, t.llave);
  } catch (const ErrorSobre&) {
    return 0;
  }
  try {
    const Json acuse = aplicar_bandeja(*t.db, carga, QStringLiteral("ana"));
    (void)envolver_con_llave(TIPO_ACUSE, acuse, t.llave);
  } catch (const ErrorValidacion&) {
  } catch (const ErrorSinAnotar&) {
  } catch (const ErrorBaseDatos&) {
  }
  return 0;
}
