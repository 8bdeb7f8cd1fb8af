/*
 * Maps a font family name to families worth trying and to a font file on disk, so text can be
 * drawn without a window system. Names are first looked up in a fixed substitution table. File
 * searches then go through an index from lowercase file name to path, built on the first search
 * and kept afterwards. The index, its ready flag and the chosen folders are globals shared under
 * one mutex. Setting new folders drops the index, so the next search walks the disk again.
 */
#include "plataforma/fuentes.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace bruvela::plataforma {

namespace {

struct Sustitucion {
  // Must be written in lowercase here, because buscar() lowercases only the requested name before
  // comparing.
  const char* familia;
  QStringList sustitutas;
  // Archivos: normal y negrita, primero el de Windows y luego los de cada sustituta.
  QStringList archivos;
  // May be empty, as for the emoji family; archivo_de_fuente() then uses the normal list even when
  // bold is asked for.
  QStringList archivos_negrita;
};

const QList<Sustitucion>& tabla() {
  // Built once and never changed, so the pointers buscar() returns into it stay valid.
  static const QList<Sustitucion> t{
      {"segoe ui",
       {"Noto Sans", "DejaVu Sans"},
       {"segoeui.ttf", "NotoSans-Regular.ttf", "DejaVuSans.ttf"},
       {"segoeuib.ttf", "NotoSans-Bold.ttf", "DejaVuSans-Bold.ttf"}},
      {"arial",
       {"Liberation Sans"},
       {"arial.ttf", "LiberationSans-Regular.ttf"},
       {"arialbd.ttf", "LiberationSans-Bold.ttf"}},
      {"calibri", {"Carlito"}, {"calibri.ttf", "Carlito-Regular.ttf"}, {"calibrib.ttf", "Carlito-Bold.ttf"}},
      {"courier new",
       {"Liberation Mono"},
       {"cour.ttf", "LiberationMono-Regular.ttf"},
       {"courbd.ttf", "LiberationMono-Bold.ttf"}},
      {"times new roman",
       {"Liberation Serif"},
       {"times.ttf", "LiberationSerif-Regular.ttf"},
       {"timesbd.ttf", "LiberationSerif-Bold.ttf"}},
      {"consolas",
       {"DejaVu Sans Mono"},
       {"consola.ttf", "DejaVuSansMono.ttf"},
       {"consolab.ttf", "DejaVuSansMono-Bold.ttf"}},
      {"tahoma", {"DejaVu Sans"}, {"tahoma.ttf", "DejaVuSans.ttf"}, {"tahomabd.ttf", "DejaVuSans-Bold.ttf"}},
      {"verdana", {"DejaVu Sans"}, {"verdana.ttf", "DejaVuSans.ttf"}, {"verdanab.ttf", "DejaVuSans-Bold.ttf"}},
      {"segoe ui emoji", {"Noto Color Emoji"}, {"seguiemj.ttf", "NotoColorEmoji.ttf"}, {}},
  };
  return t;
}

// Ignores case and outer spaces: " Segoe UI " finds "segoe ui". Null means the family has no
// entry, and callers then work from the name itself.
const Sustitucion* buscar(const QString& familia) {
  const QString f = familia.trimmed().toLower();
  for (const auto& s : tabla())
    if (f == QLatin1String(s.familia)) return &s;
  return nullptr;
}

// Guards the four variables below. It is not recursive, so armar_indice() does not lock it and
// expects the caller to hold it.
QMutex candado;
QStringList carpetas_elegidas;
bool hay_carpetas_elegidas = false;
QHash<QString, QString> indice;  // nombre de archivo en minúsculas → ruta
bool indice_listo = false;

QStringList carpetas_del_sistema() {
#ifdef Q_OS_WIN
  QString windir = qEnvironmentVariable("WINDIR", QStringLiteral("C:/Windows"));
  return {QDir(windir).filePath(QStringLiteral("Fonts")),
          QDir(qEnvironmentVariable("LOCALAPPDATA")).filePath(QStringLiteral("Microsoft/Windows/Fonts"))};
#else
  return {QStringLiteral("/usr/share/fonts"), QStringLiteral("/usr/local/share/fonts"),
          QDir::home().filePath(QStringLiteral(".local/share/fonts")), QDir::home().filePath(QStringLiteral(".fonts"))};
#endif
}

// Se recorre una sola vez: las carpetas de fuentes no cambian mientras el programa corre.
void armar_indice() {
  if (indice_listo) return;
  const QStringList carpetas = hay_carpetas_elegidas ? carpetas_elegidas : carpetas_del_sistema();
  for (const QString& c : carpetas) {
    QDirIterator it(c, {QStringLiteral("*.ttf"), QStringLiteral("*.TTF"), QStringLiteral("*.otf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QString ruta = it.next();
      QString clave = QFileInfo(ruta).fileName().toLower();
      // The first path found for a name wins, so the order of the folders is their priority.
      if (!indice.contains(clave)) indice.insert(clave, ruta);
    }
  }
  // Set even when nothing was found, so empty folders are not walked again on each search.
  indice_listo = true;
}

}  // namespace

QStringList familias_para(const QString& familia) {
  QStringList r{familia};
  if (const Sustitucion* s = buscar(familia)) r += s->sustitutas;
  return r;
}

QString familia_emoji() {
#ifdef Q_OS_WIN
  return QStringLiteral("Segoe UI Emoji");
#else
  return QStringLiteral("Noto Color Emoji");
#endif
}

QString fuente_incluida(bool negrita) {
  QString ruta = negrita ? QStringLiteral(":/fuentes/DejaVuSans-Bold.ttf") : QStringLiteral(":/fuentes/DejaVuSans.ttf");
  if (QFileInfo::exists(ruta)) return ruta;
  // Without the bold resource, the regular one is offered before giving up.
  ruta = QStringLiteral(":/fuentes/DejaVuSans.ttf");
  return QFileInfo::exists(ruta) ? ruta : QString();
}

std::optional<QString> archivo_de_fuente(const QString& familia, bool negrita) {
  QStringList nombres;
  if (const Sustitucion* s = buscar(familia)) {
    // Bold for Arial gives arialbd.ttf, LiberationSans-Bold.ttf, arial.ttf,
    // LiberationSans-Regular.ttf: a bold substitute is preferred to the regular original.
    nombres = negrita && !s->archivos_negrita.isEmpty() ? s->archivos_negrita : s->archivos;
    if (negrita) nombres += s->archivos;  // sin archivo en negrita, la normal
  } else {
    QString base = familia.trimmed();
    base.remove(QLatin1Char(' '));
    // Outside the table the file name is guessed: bold "Open Sans" tries OpenSans-Bold.ttf and
    // then OpenSans.ttf.
    nombres << base + (negrita ? QStringLiteral("-Bold.ttf") : QStringLiteral("-Regular.ttf"))
            << base + QStringLiteral(".ttf");
  }
  {
    // The inner block releases the mutex before the resource lookup, which uses none of the shared
    // state.
    QMutexLocker l(&candado);
    armar_indice();
    for (const QString& n : nombres) {
      auto it = indice.constFind(n.toLower());
      if (it != indice.constEnd()) return *it;
    }
  }
  QString propia = fuente_incluida(negrita);
  if (!propia.isEmpty()) return propia;
  return std::nullopt;
}

void establecer_carpetas_de_fuentes(const QStringList& carpetas) {
  QMutexLocker l(&candado);
  carpetas_elegidas = carpetas;
  hay_carpetas_elegidas = !carpetas.isEmpty();  // vacía: otra vez las del sistema
  // The old paths came from the previous folders, so they must go together with the ready flag.
  indice.clear();
  indice_listo = false;
}

// Exact file name apart from case; unlike archivo_de_fuente(), it tries no substitutes and no
// built-in font.
std::optional<QString> buscar_archivo_de_fuente(const QString& nombre_archivo) {
  if (nombre_archivo.isEmpty()) return std::nullopt;
  QMutexLocker l(&candado);
  armar_indice();
  auto it = indice.constFind(nombre_archivo.toLower());
  if (it == indice.constEnd()) return std::nullopt;
  return *it;
}

}  // namespace bruvela::plataforma
