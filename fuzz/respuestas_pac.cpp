// Lo que contesta el PAC: el mensaje de un error y el documento de una descarga se leen de
// cualquier cuerpo sin fallar; un error siempre trae texto y un documento crudo vuelve tal cual.
#include <cstdlib>

#include "servicios/cfdi.h"

using namespace bruvela;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* datos, std::size_t largo) {
  const QByteArray cuerpo(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(largo));
  if (cfdi::mensaje_del_pac(400, cuerpo).isEmpty()) std::abort();
  const std::optional<QByteArray> doc = cfdi::documento_de_respuesta(cuerpo);
  const std::optional<Json> j = leer_json(cuerpo.toStdString());
  if (!(j && j->is_object()) && doc != cuerpo) std::abort();
  return 0;
}
