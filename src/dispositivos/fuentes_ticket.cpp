/*
 * Turns a family name, a bold flag and a pixel size into a QFont that can be drawn even where the
 * Windows fonts are absent. The name selects a row shared by two parallel tables, one with the
 * family's own files and one with free substitutes. Those files are looked up on disk in order of
 * preference, and the first that Qt registers gives the family name; if none does, the font
 * embedded in the program is used. Registrations are remembered for the life of the process, so
 * repeated requests do not load a file again.
 */
#include "dispositivos/fuentes_ticket.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <map>

#include "plataforma/fuentes.h"

namespace bruvela {

namespace {

// Sustitutos libres con las mismas métricas (o, a falta de uno, parecidos) para sistemas sin
// las letras de Windows.
struct Sustituto {
  QString familia;
  QString archivo;
  QString archivo_negrita;
};

// Rows must keep the same order and number as FUENTES_TICKET_DISPONIBLES, because fuente_ticket
// indexes both tables with one position. A row added or moved in only one of them would pair a
// family with another's substitute, or read past the end.
const std::vector<Sustituto>& SUSTITUTOS() {
  static const std::vector<Sustituto> s{
      {QStringLiteral("Courier New"), QStringLiteral("LiberationMono-Regular.ttf"),
       QStringLiteral("LiberationMono-Bold.ttf")},
      {QStringLiteral("Consolas"), QStringLiteral("DejaVuSansMono.ttf"), QStringLiteral("DejaVuSansMono-Bold.ttf")},
      {QStringLiteral("Arial"), QStringLiteral("LiberationSans-Regular.ttf"),
       QStringLiteral("LiberationSans-Bold.ttf")},
      {QStringLiteral("Segoe UI"), QStringLiteral("DejaVuSans.ttf"), QStringLiteral("DejaVuSans-Bold.ttf")},
      {QStringLiteral("Times New Roman"), QStringLiteral("LiberationSerif-Regular.ttf"),
       QStringLiteral("LiberationSerif-Bold.ttf")},
      {QStringLiteral("Verdana"), QStringLiteral("DejaVuSans.ttf"), QStringLiteral("DejaVuSans-Bold.ttf")},
      {QStringLiteral("Tahoma"), QStringLiteral("DejaVuSans.ttf"), QStringLiteral("DejaVuSans-Bold.ttf")},
      {QStringLiteral("Calibri"), QStringLiteral("Carlito-Regular.ttf"), QStringLiteral("Carlito-Bold.ttf")},
  };
  return s;
}

const QString RECURSO_INCLUIDO = QStringLiteral(":/dispositivos/recursos/DejaVuSansMono.ttf");

// Familia registrada de un archivo; vacía si no carga. Cada archivo se registra una sola vez.
QString familia_de_archivo(const QString& ruta) {
  static std::map<QString, QString> cargadas;
  if (auto it = cargadas.find(ruta); it != cargadas.end()) return it->second;
  QString familia;
  // Qt needs a live QGuiApplication here, and returns -1 when the file cannot be loaded.
  int id = QFontDatabase::addApplicationFont(ruta);
  if (id >= 0) {
    QStringList familias = QFontDatabase::applicationFontFamilies(id);
    if (!familias.isEmpty()) familia = familias.first();
  }
  // Failures are stored too, as an empty name, so a file that did not load is not tried again
  // until the program restarts.
  cargadas.emplace(ruta, familia);
  return familia;
}

QString buscar(const QString& archivo) { return plataforma::buscar_archivo_de_fuente(archivo).value_or(QString()); }

}  // namespace

const std::vector<FamiliaTicket>& FUENTES_TICKET_DISPONIBLES() {
  static const std::vector<FamiliaTicket> f{
      {QStringLiteral("Courier New"), QStringLiteral("cour.ttf"), QStringLiteral("courbd.ttf")},
      {QStringLiteral("Consolas"), QStringLiteral("consola.ttf"), QStringLiteral("consolab.ttf")},
      {QStringLiteral("Arial"), QStringLiteral("arial.ttf"), QStringLiteral("arialbd.ttf")},
      {QStringLiteral("Segoe UI"), QStringLiteral("segoeui.ttf"), QStringLiteral("segoeuib.ttf")},
      {QStringLiteral("Times New Roman"), QStringLiteral("times.ttf"), QStringLiteral("timesbd.ttf")},
      {QStringLiteral("Verdana"), QStringLiteral("verdana.ttf"), QStringLiteral("verdanab.ttf")},
      {QStringLiteral("Tahoma"), QStringLiteral("tahoma.ttf"), QStringLiteral("tahomabd.ttf")},
      {QStringLiteral("Calibri"), QStringLiteral("calibri.ttf"), QStringLiteral("calibrib.ttf")},
  };
  return f;
}

QString WINDOWS_FONTS_DIR() {
  QString windir = qEnvironmentVariable("WINDIR", QStringLiteral("C:\\Windows"));
  return QDir::toNativeSeparators(QDir(windir).filePath(QStringLiteral("Fonts")));
}

QString familia_incluida() { return familia_de_archivo(RECURSO_INCLUIDO); }

QFont fuente_ticket(const QString& familia, bool negrita, int pixeles) {
  const auto& tabla = FUENTES_TICKET_DISPONIBLES();
  std::size_t n = 0;  // Courier New si la familia no está en la tabla
  for (std::size_t i = 0; i < tabla.size(); ++i)
    if (tabla[i].familia == familia) n = i;
  const FamiliaTicket& f = tabla[n];
  const Sustituto& s = SUSTITUTOS()[n];

  // Primero el archivo propio en negrita o normal, luego el sustituto; la negrita que falte
  // se dibuja engrosando la normal.
  QStringList candidatos;
  // Bold Arial tries arialbd.ttf, LiberationSans-Bold.ttf, arial.ttf, then
  // LiberationSans-Regular.ttf: a real bold from the substitute wins over a thickened Arial.
  if (negrita) candidatos << f.archivo_negrita << s.archivo_negrita;
  candidatos << f.archivo << s.archivo;
  QString nombre;
  for (const QString& archivo : candidatos) {
    QString ruta = buscar(archivo);
    if (ruta.isEmpty()) continue;
    // The name comes from the file itself, so a substitute yields its own family and not the one
    // requested.
    nombre = familia_de_archivo(ruta);
    if (!nombre.isEmpty()) break;
  }
  if (nombre.isEmpty()) nombre = familia_incluida();

  QFont fuente(nombre);
  fuente.setPixelSize(pixeles);
  fuente.setBold(negrita);
  // Without this, Qt would borrow missing glyphs from other fonts, whose widths may differ and
  // shift the columns.
  fuente.setStyleStrategy(QFont::NoFontMerging);
  return fuente;
}

// Fonts already registered stay registered, and QFont objects already handed out do not change.
void establecer_carpetas_fuentes_ticket(const QStringList& carpetas) {
  plataforma::establecer_carpetas_de_fuentes(carpetas);
}

}  // namespace bruvela
