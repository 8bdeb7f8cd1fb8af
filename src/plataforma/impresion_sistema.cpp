/*
 * Sends ticket images and multi-page reports to a printer and lists the installed printers, with
 * one implementation for Windows and another for CUPS systems. On Windows, both print functions
 * end in imprimir_hojas, which draws pixels through GDI entry points that Componente resolves at
 * run time. Elsewhere, the PNG or PDF is written to a Temporal and correr_lp hands it to the lp
 * command. Failures come back as a result or a reason text ready to show. The wait limits for
 * external commands live in one process-wide value, read each time a command is awaited.
 */
#include "plataforma/impresion_sistema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#ifdef Q_OS_WIN
#include <windows.h>
#include <winspool.h>

#include <string>
#include <type_traits>
#include <vector>
#endif

namespace bruvela::plataforma {

namespace {

// Success text shared by the GDI route and the lp route, so the user reads the same words on
// either system.
const QString ENVIADO = QStringLiteral("Ticket enviado a la impresora.");

// The function-local static is built on first use, so it does not depend on the initialization
// order of other globals. It hands out a reference, which is how the setter below changes the
// value that later waits will read.
LimitesImpresion& limites() {
  static LimitesImpresion l;
  return l;
}

}  // namespace

// The extern declaration in the header gives this const external linkage. A namespace-scope const
// without that earlier declaration would be private to this translation unit and other units could
// not link to it.
const QString SIN_IMPRESORA_ELEGIDA = QStringLiteral(
    "No hay ninguna impresora elegida para imprimir. Un administrador la elige en Configuración → "
    "Implementación → Impresoras.");

// Returns a copy, so a caller can keep it, shorten the limits and later hand the same copy back to
// restore them.
LimitesImpresion limites_impresion() { return limites(); }
void establecer_limites_impresion(const LimitesImpresion& l) { limites() = l; }

// The smaller of the two ratios wins, so both sides fit. A 200x400 image in a 300x200 area gives
// ratios 1.5 and 0.5, hence 0.5 and a result of 100x200.
QSize tamano_en_pagina(QSize imagen, QSize area) {
  // Guards the divisions below against a zero side.
  if (imagen.width() <= 0 || imagen.height() <= 0) return {1, 1};
  double escala = std::min(static_cast<double>(area.width()) / imagen.width(),
                           static_cast<double>(area.height()) / imagen.height());
  // Truncation could leave a very thin image with no thickness: 1000x1 in 500x500 scales by 0.5,
  // the height becomes 0 and is raised to 1.
  return {std::max(1, static_cast<int>(imagen.width() * escala)),
          std::max(1, static_cast<int>(imagen.height() * escala))};
}

#ifdef Q_OS_WIN

namespace {

// Callers pass the GetLastError value at once, before another API call can replace it.
QString texto_error_windows(DWORD codigo) {
  wchar_t* buf = nullptr;
  // With ALLOCATE_BUFFER the system reserves the text and stores its address in buf, which is why
  // the address of the pointer is passed and why LocalFree must follow. IGNORE_INSERTS leaves
  // marks such as %1 alone, since no arguments are supplied for them.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, codigo, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  // System messages end in a line break, which trimmed() removes so the text can sit inside a
  // sentence.
  QString t = n ? QString::fromWCharArray(buf, static_cast<qsizetype>(n)).trimmed()
                : QStringLiteral("error %1 de Windows").arg(codigo);
  if (buf) LocalFree(buf);
  return t;
}

// Las funciones de la cola de impresión y de GDI, cargadas al primer uso: si faltan, se dice
// con su propio mensaje en vez de impedir que arranque el programa.
struct Componente {
  using EnumPrintersW_t = BOOL(WINAPI*)(DWORD, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD);
  using GetDefaultPrinterW_t = BOOL(WINAPI*)(LPWSTR, LPDWORD);
  using CreateDCW_t = HDC(WINAPI*)(LPCWSTR, LPCWSTR, LPCWSTR, const DEVMODEW*);
  using GetDeviceCaps_t = int(WINAPI*)(HDC, int);
  using StartDocW_t = int(WINAPI*)(HDC, const DOCINFOW*);
  using HdcInt_t = int(WINAPI*)(HDC);
  using StretchDIBits_t = int(WINAPI*)(HDC, int, int, int, int, int, int, int, int, const VOID*, const BITMAPINFO*,
                                       UINT, DWORD);
  using DeleteDC_t = BOOL(WINAPI*)(HDC);

  // These pointers stay null when a library or a function is missing. Users of the table must look
  // at error before calling through any of them.
  EnumPrintersW_t EnumPrintersW = nullptr;
  GetDefaultPrinterW_t GetDefaultPrinterW = nullptr;
  CreateDCW_t CreateDCW = nullptr;
  GetDeviceCaps_t GetDeviceCaps = nullptr;
  StartDocW_t StartDocW = nullptr;
  HdcInt_t StartPage = nullptr;
  HdcInt_t EndPage = nullptr;
  HdcInt_t EndDoc = nullptr;
  HdcInt_t AbortDoc = nullptr;
  StretchDIBits_t StretchDIBits = nullptr;
  DeleteDC_t DeleteDC = nullptr;
  QString error;  // vacío si todo cargó

  // Loading happens once, and the language makes that first initialization thread-safe. A failure
  // is remembered too: it is not retried until the program starts again.
  static const Componente& el() {
    static const Componente c = cargar();
    return c;
  }

 private:
  static Componente cargar() {
    Componente c;
    // The module handles are deliberately left loaded, because the stored pointers must remain
    // valid for the rest of the process.
    HMODULE spool = LoadLibraryW(L"winspool.drv");
    HMODULE gdi = LoadLibraryW(L"gdi32.dll");
    if (!spool || !gdi) {
      c.error = QStringLiteral("%1 (%2)").arg(spool ? QStringLiteral("gdi32.dll") : QStringLiteral("winspool.drv"),
                                              texto_error_windows(GetLastError()));
      return c;
    }
    // decltype(destino) is a reference type here, so the reference is removed to obtain the
    // pointer type to cast to. Each field therefore fixes its own signature, and only the first
    // missing name is kept in error.
    auto f = [&c](HMODULE m, const char* nombre, auto& destino) {
      destino = reinterpret_cast<std::remove_reference_t<decltype(destino)>>(
          reinterpret_cast<void*>(GetProcAddress(m, nombre)));
      if (!destino && c.error.isEmpty()) c.error = QStringLiteral("falta %1").arg(QLatin1String(nombre));
    };
    f(spool, "EnumPrintersW", c.EnumPrintersW);
    f(spool, "GetDefaultPrinterW", c.GetDefaultPrinterW);
    f(gdi, "CreateDCW", c.CreateDCW);
    f(gdi, "GetDeviceCaps", c.GetDeviceCaps);
    f(gdi, "StartDocW", c.StartDocW);
    f(gdi, "StartPage", c.StartPage);
    f(gdi, "EndPage", c.EndPage);
    f(gdi, "EndDoc", c.EndDoc);
    f(gdi, "AbortDoc", c.AbortDoc);
    f(gdi, "StretchDIBits", c.StretchDIBits);
    f(gdi, "DeleteDC", c.DeleteDC);
    return c;
  }
};

std::wstring a_wstring(const QString& s) { return s.toStdWString(); }

// Un documento de una o varias hojas en la impresora dada o en la predeterminada.
ResultadoImpresion imprimir_hojas(const PaginasImpresion& trabajo, const std::optional<QString>& impresora,
                                  const wchar_t* documento) {
  const Componente& c = Componente::el();
  if (!c.error.isEmpty())
    return {false, QStringLiteral("No se pudo cargar el componente de impresión: %1. Pide soporte técnico con este "
                                  "mensaje.")
                       .arg(c.error)};
  // A job needs at least one page and a page callback; calling an empty std::function would throw.
  if (trabajo.paginas < 1 || !trabajo.pagina) return {false, QStringLiteral("Error al imprimir: la imagen está vacía")};

  std::wstring nombre;
  // An empty name counts the same as no name and falls through to the default printer.
  if (impresora && !impresora->isEmpty()) {
    nombre = a_wstring(*impresora);
  } else {
    DWORD n = 0;
    // The first call, without a buffer, only asks for the length in characters, terminator
    // included. It leaves n at 0 when there is no default printer to report.
    c.GetDefaultPrinterW(nullptr, &n);
    std::wstring buf(n ? n : 1, L'\0');
    if (!n || !c.GetDefaultPrinterW(buf.data(), &n)) {
      const DWORD codigo = GetLastError();
      // This code is how Windows says that no default printer exists, so the user is told to
      // choose one instead of reading a file error.
      if (codigo == ERROR_FILE_NOT_FOUND) return {false, SIN_IMPRESORA_ELEGIDA};
      return {false, QStringLiteral("Error al imprimir: %1").arg(texto_error_windows(codigo))};
    }
    // Assigning from c_str() stops at the terminator, so the padding in buf does not become part
    // of the name.
    nombre.assign(buf.c_str());
  }

  // The null DEVMODE makes the driver use its own default settings for paper, orientation and
  // quality.
  HDC hdc = c.CreateDCW(L"WINSPOOL", nombre.c_str(), nullptr, nullptr);
  if (!hdc) return {false, QStringLiteral("Error al imprimir: %1").arg(texto_error_windows(GetLastError()))};
  QString falla;
  bool abierto = false;
  // The printable area in device pixels, which already leaves out the margins the printer cannot
  // reach.
  const QSize area(c.GetDeviceCaps(hdc, HORZRES), c.GetDeviceCaps(hdc, VERTRES));
  // The page callback runs caller code that may throw. Catching here turns the exception into
  // falla, so the cleanup after the block still runs and the device context is released.
  try {
    DOCINFOW info{};
    info.cbSize = sizeof info;
    info.lpszDocName = documento;
    if (c.StartDocW(hdc, &info) <= 0) {
      falla = texto_error_windows(GetLastError());
    } else {
      // From here on the document must finish with EndDoc or be cancelled with AbortDoc; the flag
      // tells the cleanup which case it is in.
      abierto = true;
      double escala = 0;
      // Pages are requested one at a time, so only one bitmap is held in this loop. The first
      // failure ends it.
      for (int i = 0; i < trabajo.paginas && falla.isEmpty(); ++i) {
        const ImagenImpresion img = trabajo.pagina(i);
        // GDI reads the pixels through a bare pointer, so the buffer must cover every row.
        // Widening to qsizetype before multiplying keeps a large image from overflowing int.
        if (img.ancho <= 0 || img.alto <= 0 || img.bgr.size() < qsizetype(img.bytes_por_renglon) * img.alto) {
          falla = QStringLiteral("la imagen está vacía");
          break;
        }
        // La escala de la primera hoja vale para todas: ninguna se agranda ni se achica distinto.
        if (i == 0)
          escala =
              std::min(static_cast<double>(area.width()) / img.ancho, static_cast<double>(area.height()) / img.alto);
        // The size comes from the first page's scale, so a later page of equal pixel size prints
        // equally large; a larger one may extend past the printable area.
        const int ancho = std::max(1, static_cast<int>(img.ancho * escala));
        const int alto = std::max(1, static_cast<int>(img.alto * escala));
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = img.ancho;
        bmi.bmiHeader.biHeight = -img.alto;  // de arriba abajo
        bmi.bmiHeader.biPlanes = 1;
        // Rows of a 24-bit DIB are padded to 4 bytes: a width of 5 pixels uses 15 bytes and
        // occupies 16. The caller's bgr rows must follow that layout, because GDI works out the
        // stride from the width alone.
        bmi.bmiHeader.biBitCount = 24;
        bmi.bmiHeader.biCompression = BI_RGB;
        if (c.StartPage(hdc) <= 0)
          falla = texto_error_windows(GetLastError());
        else if (c.StretchDIBits(hdc, 0, 0, ancho, alto, 0, 0, img.ancho, img.alto, img.bgr.constData(), &bmi,
                                 DIB_RGB_COLORS, SRCCOPY) == static_cast<int>(GDI_ERROR))
          falla = texto_error_windows(GetLastError());
        // The page is closed only if it was drawn without failure; otherwise the whole document is
        // cancelled below.
        if (falla.isEmpty() && c.EndPage(hdc) <= 0) falla = texto_error_windows(GetLastError());
      }
      if (falla.isEmpty() && c.EndDoc(hdc) <= 0) falla = texto_error_windows(GetLastError());
    }
  } catch (const std::exception& e) {
    falla = QString::fromLocal8Bit(e.what());
  }
  // Cancelling must come before DeleteDC, since it needs the live context. It discards the open
  // job instead of closing it as a finished document.
  if (!falla.isEmpty() && abierto) c.AbortDoc(hdc);
  c.DeleteDC(hdc);
  if (!falla.isEmpty()) return {false, QStringLiteral("Error al imprimir: %1").arg(falla)};
  return {true, ENVIADO};
}

}  // namespace

// Wraps the ticket as a one-page job. The lambda may capture imagen by reference because
// imprimir_hojas calls it and returns before imagen can go away.
ResultadoImpresion imprimir_imagen_sistema(const ImagenImpresion& imagen, const std::optional<QString>& impresora) {
  if (imagen.ancho <= 0 || imagen.alto <= 0 || imagen.bgr.size() < qsizetype(imagen.bytes_por_renglon) * imagen.alto)
    return {false, QStringLiteral("Error al imprimir: la imagen está vacía")};
  return imprimir_hojas({.paginas = 1, .pagina = [&imagen](int) { return imagen; }, .pdf = {}}, impresora, L"Ticket");
}

// Only the pixel callback is used on this system; the pdf one is ignored.
ResultadoImpresion imprimir_paginas_sistema(const PaginasImpresion& trabajo, const std::optional<QString>& impresora) {
  return imprimir_hojas(trabajo, impresora, L"Reporte");
}

// Asks the spooler directly first, and turns to PowerShell only if the component did not load or
// the enumeration failed. The first failure is kept so it can be reported beside the second one.
QStringList detectar_impresoras_sistema(QString* motivo) {
  const Componente& c = Componente::el();
  QString tipo_falla, texto_falla;
  if (!c.error.isEmpty()) {
    tipo_falla = QStringLiteral("componente");
    texto_falla = c.error;
  } else {
    // Nivel 1: no pregunta a cada cola, así una impresora de red colgada no la detiene.
    const DWORD banderas = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD necesita = 0, cuantas = 0;
    // This call passes no buffer and serves to learn the bytes needed. The real result is judged
    // on the next call.
    c.EnumPrintersW(banderas, nullptr, 1, nullptr, 0, &necesita, &cuantas);
    std::vector<BYTE> buf(necesita ? necesita : 1);
    // A successful call settles the matter even with zero printers: the list is returned empty,
    // motivo is left untouched and PowerShell is not started.
    if (c.EnumPrintersW(banderas, nullptr, 1, buf.data(), necesita, &necesita, &cuantas)) {
      QStringList r;
      // The buffer holds the array followed by the strings its pName pointers refer to, so the
      // names must be copied out while buf is alive.
      auto* info = reinterpret_cast<PRINTER_INFO_1W*>(buf.data());
      for (DWORD i = 0; i < cuantas; ++i) {
        QString n = info[i].pName ? QString::fromWCharArray(info[i].pName).trimmed() : QString();
        if (!n.isEmpty()) r << n;
      }
      return r;
    }
    tipo_falla = QStringLiteral("EnumPrinters");
    texto_falla = texto_error_windows(GetLastError());
  }

  QProcess p;
  // Keeps a console window from flashing up over the application.
  p.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* a) { a->flags |= CREATE_NO_WINDOW; });
  p.start(QStringLiteral("powershell"), {QStringLiteral("-NoProfile"), QStringLiteral("-Command"),
                                         QStringLiteral("Get-Printer | Select-Object -ExpandProperty Name")});
  if (!p.waitForStarted()) {
    if (motivo)
      *motivo = QStringLiteral("No se pudo consultar la lista de impresoras (%1: %2 / %3).")
                    .arg(tipo_falla, texto_falla, p.errorString());
    return {};
  }
  if (!p.waitForFinished(limites().powershell_ms)) {
    // The second wait lets the killed process be collected before QProcess is destroyed.
    p.kill();
    p.waitForFinished();
    if (motivo)
      *motivo = QStringLiteral(
          "Windows tardó demasiado en contestar. Casi siempre es una impresora de red apagada o desconectada que "
          "dejó su cola colgada: quítala de Windows y vuelve a intentar.");
    return {};
  }
  QStringList r;
  // Splitting on runs of CR and LF handles Windows line ends and blank lines together.
  for (const QString& l :
       QString::fromLocal8Bit(p.readAllStandardOutput()).split(QRegularExpression(QStringLiteral("[\r\n]+"))))
    if (!l.trimmed().isEmpty()) r << l.trimmed();
  if (r.isEmpty() && motivo)
    *motivo = QStringLiteral(
        "Windows no reportó ninguna impresora. Si tienes una conectada, revisa que esté instalada en Configuración → "
        "Impresoras y escáneres, y que el servicio «Cola de impresión» esté encendido.");
  return r;
}

#else

namespace {

// Manda el archivo a `lp` y dice cómo salió; `opciones` van antes del archivo.
ResultadoImpresion correr_lp(const QString& ruta, const std::optional<QString>& impresora,
                             const QStringList& opciones = {}) {
  // The arguments travel as a list, with no shell in between, so spaces in a printer name or path
  // need no quoting.
  QStringList argumentos;
  const bool sin_nombre = !impresora || impresora->isEmpty();
  if (!sin_nombre) argumentos << QStringLiteral("-d") << *impresora;
  argumentos << opciones << ruta;

  QProcess p;
  // En inglés, para reconocer la falta de impresora predeterminada por su texto.
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  entorno.remove(QStringLiteral("LANGUAGE"));
  p.setProcessEnvironment(entorno);
  p.start(QStringLiteral("lp"), argumentos);
  if (!p.waitForStarted())
    return p.error() == QProcess::FailedToStart
               ? ResultadoImpresion{false, QStringLiteral("Este sistema no tiene un comando de impresión de imágenes "
                                                          "disponible.")}
               : ResultadoImpresion{false, QStringLiteral("Error al imprimir: %1").arg(p.errorString())};
  // The limit covers the lp command handing over the job, not the printing of the paper.
  if (!p.waitForFinished(limites().lp_ms)) {
    p.kill();
    p.waitForFinished();
    return {false, QStringLiteral("La impresora tardó demasiado en responder.")};
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    QString error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    QString salida = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    // This text is only meaningful when no printer was named; with a name, lp's own message is
    // shown.
    if (sin_nombre && error.contains(QLatin1String("No default destination"), Qt::CaseInsensitive))
      return {false, SIN_IMPRESORA_ELEGIDA};
    // lp's error output is preferred, then its normal output, and the fixed sentence only when
    // both are empty.
    return {false, !error.isEmpty()    ? error
                   : !salida.isEmpty() ? salida
                                       : QStringLiteral("No se pudo enviar a la impresora seleccionada.")};
  }
  return {true, ENVIADO};
}

// Un archivo temporal con nombre al azar y solo legible por este usuario, que se borra pase lo que pase.
struct Temporal {
  // QTemporaryFile replaces the XXXXXX and keeps what follows, so the file retains its .png or
  // .pdf ending.
  explicit Temporal(const char* patron) : archivo(QDir::temp().filePath(QString::fromLatin1(patron))) {
    archivo.setAutoRemove(true);
  }
  // The body runs before the members are destroyed, so the file is removed by its saved path
  // first; auto-remove remains as a second means.
  ~Temporal() { QFile::remove(ruta); }
  bool abrir() {
    if (!archivo.open()) return false;
    archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ruta = archivo.fileName();
    return true;
  }
  QTemporaryFile archivo;
  QString ruta;
};

}  // namespace

// Only the PNG form matters here; the pixel fields are not looked at.
ResultadoImpresion imprimir_imagen_sistema(const ImagenImpresion& imagen, const std::optional<QString>& impresora) {
  if (imagen.png.isEmpty()) return {false, QStringLiteral("Error al imprimir: la imagen está vacía")};
  Temporal t("bruvela_ticket_XXXXXX.png");
  if (!t.abrir()) return {false, QStringLiteral("Error al imprimir: %1").arg(t.archivo.errorString())};
  // Writes are buffered, so a full disk may only show up at flush. Checking both keeps a truncated
  // image from being sent.
  if (t.archivo.write(imagen.png) != imagen.png.size() || !t.archivo.flush())
    return {false, QStringLiteral("Error al imprimir: %1").arg(t.archivo.errorString())};
  t.archivo.close();
  // t is destroyed after correr_lp returns, so the file exists for as long as lp may be reading
  // it.
  return correr_lp(t.ruta, impresora);
}

// Uses only the pdf callback, which writes the whole document into the temporary file; the page
// callback is ignored.
ResultadoImpresion imprimir_paginas_sistema(const PaginasImpresion& trabajo, const std::optional<QString>& impresora) {
  if (trabajo.paginas < 1 || !trabajo.pdf) return {false, QStringLiteral("Error al imprimir: la imagen está vacía")};
  Temporal t("bruvela_reporte_XXXXXX.pdf");
  if (!t.abrir()) return {false, QStringLiteral("Error al imprimir: %1").arg(t.archivo.errorString())};
  try {
    // If this throws, the catch returns before lp is started and Temporal deletes the half-written
    // file.
    trabajo.pdf(t.archivo);
  } catch (const std::exception& e) {
    return {false, QStringLiteral("Error al imprimir: %1").arg(QString::fromLocal8Bit(e.what()))};
  }
  if (!t.archivo.flush()) return {false, QStringLiteral("Error al imprimir: %1").arg(t.archivo.errorString())};
  t.archivo.close();
  // Todas las páginas miden lo mismo: ajustadas a la hoja, todas quedan a la escala de la primera.
  return correr_lp(t.ruta, impresora, {QStringLiteral("-o"), QStringLiteral("fit-to-page")});
}

QStringList detectar_impresoras_sistema(QString* motivo) {
  QProcess p;
  // En inglés siempre: en un sistema en español la palabra "printer" viene traducida.
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  entorno.insert(QStringLiteral("LANG"), QStringLiteral("C"));
  entorno.remove(QStringLiteral("LANGUAGE"));
  p.setProcessEnvironment(entorno);
  p.start(QStringLiteral("lpstat"), {QStringLiteral("-p")});
  // Gathers the failure exits: it writes the reason if the caller wants one and yields the empty
  // list.
  auto fallar = [motivo](const QString& causa) {
    if (motivo) *motivo = QStringLiteral("No se pudo consultar el sistema de impresión (%1).").arg(causa);
    return QStringList();
  };
  if (!p.waitForStarted())
    return fallar(p.error() == QProcess::FailedToStart ? QStringLiteral("no se encontró el comando lpstat")
                                                       : p.errorString());
  if (!p.waitForFinished(limites().lpstat_ms)) {
    p.kill();
    p.waitForFinished();
    // Dividing by 1000.0 keeps fractions: 10000 ms reads as 10 and 2500 ms as 2.5.
    return fallar(QStringLiteral("lpstat tardó más de %1 s").arg(limites().lpstat_ms / 1000.0));
  }
  QStringList r;
  for (const QString& linea : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    QStringList palabras = linea.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // A line such as "printer Caja1 is idle." gives Caja1. Indented detail lines start with
    // another word and are skipped; CUPS queue names contain no spaces, so the second word is the
    // whole name.
    if (palabras.size() >= 2 && palabras.first() == QLatin1String("printer")) r << palabras.at(1);
  }
  return r;
}

#endif

}  // namespace bruvela::plataforma
