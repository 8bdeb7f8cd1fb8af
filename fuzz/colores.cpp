// Los colores y la apariencia guardados (un archivo ajeno puede traer cualquier texto): nunca
// llegan a la hoja de estilo sin ser un color "#rrggbb", y leerlos nunca falla.
#include <cstdlib>

#include "nucleo/database.h"
#include "qt_ui/kit/estilos_qt.h"

using namespace bruvela;

namespace {

Database& base() {
  static Database* db = new Database(QStringLiteral(":memory:"));
  return *db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* datos, std::size_t largo) {
  const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(largo));
  Database& db = base();
  db.set_config(CLAVE_COLOR_SISTEMA, texto);
  cargar_color_guardado(db);
  if (!es_color(PRIMARIO()) || !es_color(PRIMARIO_OSCURO())) std::abort();
  if (!es_color(aplicar_color(texto))) std::abort();
  if (!es_color(oscurecer(texto)) || !es_color(aclarar(texto))) std::abort();
  auto [fondo, letra] = color_encabezado(texto);
  if (!es_color(fondo) || letra.isEmpty()) std::abort();
  if (!es_color(color_zebra(texto)) || familia_de(texto).isEmpty()) std::abort();
  if (!hoja(false).contains(PRIMARIO()) || !hoja(true).contains(PRIMARIO())) std::abort();
  return 0;
}
