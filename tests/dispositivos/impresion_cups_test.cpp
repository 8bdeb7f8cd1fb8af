// Un ticket impreso en una impresora de PDF de CUPS de verdad: el PDF que llega se revisa.
// Se salta solo donde no corre ningún servidor CUPS.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <thread>

#include "dispositivos/impresora.h"
#include "dispositivos/ticket.h"
#include "nucleo/database.h"

namespace bruvela {
namespace {

// Runs a command to the end and returns its standard output. Failing to start, or passing 30
// seconds, gives -1 in estado and an empty text; callers that pass no estado see just the empty
// text, which is how corre_cups turns a missing lpstat into false.
QString correr(const QString& programa, const QStringList& args, int* estado = nullptr) {
  QProcess p;
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  // The texts matched further down, "is running" and "device for", are the English ones; another
  // locale could translate them.
  entorno.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  p.setProcessEnvironment(entorno);
  p.start(programa, args);
  if (!p.waitForStarted() || !p.waitForFinished(30000)) {
    if (estado) *estado = -1;
    return {};
  }
  if (estado) *estado = p.exitCode();
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

bool corre_cups() {
  return correr(QStringLiteral("lpstat"), {QStringLiteral("-r")}).contains(QLatin1String("is running"));
}

// La cola de cups-pdf y su carpeta de salida: las que dejó el guion de pruebas, o las del sistema.
std::pair<QString, QString> cola_pdf() {
  // Each variable is taken on its own, so a queue from the environment can go with a folder read
  // from the CUPS settings.
  QString cola = qEnvironmentVariable("BRUVELA_CUPS_PDF_COLA");
  QString salida = qEnvironmentVariable("BRUVELA_CUPS_PDF_SALIDA");
  if (cola.isEmpty()) {
    // A line such as "device for PDF: cups-pdf:/" yields PDF. With several such queues the last
    // one listed wins.
    static const QRegularExpression dispositivo(QStringLiteral("^device for (\\S+): cups-pdf:"));
    for (const QString& l : correr(QStringLiteral("lpstat"), {QStringLiteral("-v")}).split(QLatin1Char('\n')))
      if (auto m = dispositivo.match(l); m.hasMatch()) cola = m.captured(1);
  }
  if (salida.isEmpty()) {
    // Value that stays when the file can't be read or has no line beginning with Out; a line
    // commented out begins with # and doesn't count.
    salida = QDir::home().filePath(QStringLiteral("PDF"));
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly))
      for (const QString& l : QString::fromUtf8(conf.readAll()).split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("Out ")))
          salida = l.mid(4).trimmed().replace(QLatin1String("${HOME}"), QDir::homePath());
  }
  return {cola, salida};
}

// Smallest rectangle that holds the pixels darker than mid grey. Uniting with an empty QRect
// returns the other one, so the first dark pixel starts it; a blank image leaves it empty.
QRect caja_de_tinta(const QImage& img) {
  QRect r;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 128) r |= QRect(x, y, 1, 1);
  return r;
}

QStringList pdfs(const QString& carpeta) {
  return QDir(carpeta).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

// Las pruebas que imprimen comparten la carpeta de salida y corren en procesos a la vez: una a la vez,
// o cada una tomaría el PDF de la otra.
std::unique_ptr<QLockFile> turno_de_cola(const QString& salida) {
  auto candado = std::make_unique<QLockFile>(QDir(salida).filePath(QStringLiteral(".prueba-bruvela.lock")));
  candado->setStaleLockTime(0);
  candado->lock();
  return candado;
}

// El PDF nuevo en la carpeta de salida, cuando deja de crecer; vacío si no llega.
QString esperar_pdf(const QString& salida, const QStringList& antes) {
  QString pdf;
  qint64 tamano = -1;
  auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (std::chrono::steady_clock::now() < limite) {
    for (const QString& n : pdfs(salida))
      if (!antes.contains(n)) pdf = QDir(salida).filePath(n);
    if (!pdf.isEmpty()) {
      qint64 t = QFileInfo(pdf).size();
      if (t > 0 && t == tamano) return pdf;
      tamano = t;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  return pdf;
}

TEST(ImpresionCups, ElTicketLlegaComoPdfDeUnaPagina) {
  if (!corre_cups()) GTEST_SKIP() << "No corre ningún servidor CUPS.";
  auto [cola, salida] = cola_pdf();
  ASSERT_FALSE(cola.isEmpty()) << "CUPS corre pero no tiene una cola de cups-pdf.";
  const auto turno = turno_de_cola(salida);
  EXPECT_TRUE(detectar_impresoras_sistema().contains(cola));
  EXPECT_EQ(motivo_de_no_detectar(), QString());

  Fila venta;
  venta.poner(QStringLiteral("id"), 7);
  venta.poner(QStringLiteral("fecha"), QStringLiteral("2026-08-25 18:00:00"));
  venta.poner(QStringLiteral("total"), 75.0);
  venta.poner(QStringLiteral("metodo_pago"), QStringLiteral("Efectivo"));
  Fila renglon;
  renglon.poner(QStringLiteral("nombre_producto"), QStringLiteral("Lavado por kilo"));
  renglon.poner(QStringLiteral("cantidad"), 3);
  renglon.poner(QStringLiteral("precio_unitario"), 25.0);
  renglon.poner(QStringLiteral("subtotal"), 75.0);
  // Más alto que ancho, como un ticket real: uno apaisado lo gira el filtro de imágenes de CUPS.
  std::vector<Fila> renglones(12, renglon);
  QImage ticket =
      generar_ticket_imagen(QStringLiteral("Lavandería Bruvela"), venta, renglones, TICKET_CONFIG_DEFAULT());
  ASSERT_GT(ticket.height(), ticket.width());

  QStringList antes = pdfs(salida);
  ResultadoImpresion r = imprimir_imagen(ticket, cola);
  ASSERT_TRUE(r.exito) << r.mensaje.toStdString();
  EXPECT_EQ(r.mensaje, QStringLiteral("Ticket enviado a la impresora."));

  const QString pdf = esperar_pdf(salida, antes);
  ASSERT_FALSE(pdf.isEmpty()) << "no llegó ningún PDF a " << salida.toStdString();

  int estado = 0;
  QString info = correr(QStringLiteral("pdfinfo"), {pdf}, &estado);
  ASSERT_EQ(estado, 0) << "pdfinfo no pudo leer " << pdf.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();

  QTemporaryDir dir;
  QString base = dir.filePath(QStringLiteral("pagina"));
  correr(QStringLiteral("pdftoppm"),
         {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-gray"), QStringLiteral("-png"),
          QStringLiteral("-singlefile"), pdf, base},
         &estado);
  ASSERT_EQ(estado, 0);
  QImage pagina(base + QStringLiteral(".png"));
  ASSERT_FALSE(pagina.isNull());
  // La tinta de la página tiene la forma del ticket: nada se perdió ni se deformó.
  QRect tinta = caja_de_tinta(pagina);
  ASSERT_FALSE(tinta.isEmpty()) << "la página llegó en blanco";
  QRect tinta_ticket = caja_de_tinta(ticket);
  double forma_ticket = static_cast<double>(tinta_ticket.width()) / tinta_ticket.height();
  double forma_tinta = static_cast<double>(tinta.width()) / tinta.height();
  EXPECT_NEAR(forma_tinta / forma_ticket, 1.0, 0.08) << tinta.width() << "x" << tinta.height();
  if (!qEnvironmentVariableIsEmpty("BRUVELA_GUARDAR_PAGINA"))
    pagina.save(qEnvironmentVariable("BRUVELA_GUARDAR_PAGINA"));
  QFile::remove(pdf);
}

}  // namespace
}  // namespace bruvela

namespace bruvela {
namespace {

// Un reporte de tres páginas del mismo tamaño llega como tres hojas, todas a la misma escala.
TEST(ImpresionCups, UnReporteDeTresPaginasLlegaEnTresHojas) {
  if (!corre_cups()) GTEST_SKIP() << "No corre ningún servidor CUPS.";
  auto [cola, salida] = cola_pdf();
  ASSERT_FALSE(cola.isEmpty()) << "CUPS corre pero no tiene una cola de cups-pdf.";
  const auto turno = turno_de_cola(salida);
  auto pagina = [](int i) {
    QImage img(1150, 1488, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // Cada página con su tinta: una franja negra a otra altura.
    p.fillRect(QRect(40, 100 + 400 * i, 1070, 300), Qt::black);
    return img;
  };
  const QStringList antes = pdfs(salida);
  const ResultadoImpresion r = imprimir_paginas(3, pagina, cola);
  ASSERT_TRUE(r.exito) << r.mensaje.toStdString();
  const QString pdf = esperar_pdf(salida, antes);
  ASSERT_FALSE(pdf.isEmpty()) << "no llegó ningún PDF a " << salida.toStdString();

  int estado = 0;
  const QString info =
      correr(QStringLiteral("pdfinfo"),
             {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("3"), pdf}, &estado);
  ASSERT_EQ(estado, 0);
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
  static const QRegularExpression tam(QStringLiteral("Page\\s+\\d+ size:\\s+(\\S+ x \\S+)"));
  QStringList tamanos;
  for (auto it = tam.globalMatch(info); it.hasNext();) tamanos << it.next().captured(1);
  ASSERT_EQ(tamanos.size(), 3) << info.toStdString();
  EXPECT_EQ(tamanos.count(tamanos.front()), 3) << info.toStdString();
  // Cada hoja tiene su franja donde la tenía su página: ninguna se repitió ni se perdió.
  QTemporaryDir dir;
  for (int i = 0; i < 3; ++i) {
    const QString base = dir.filePath(QStringLiteral("hoja%1").arg(i));
    correr(QStringLiteral("pdftoppm"),
           {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-gray"), QStringLiteral("-png"),
            QStringLiteral("-f"), QString::number(i + 1), QStringLiteral("-l"), QString::number(i + 1),
            QStringLiteral("-singlefile"), pdf, base},
           &estado);
    ASSERT_EQ(estado, 0);
    const QImage hoja(base + QStringLiteral(".png"));
    ASSERT_FALSE(hoja.isNull());
    const QRect tinta = caja_de_tinta(hoja);
    ASSERT_FALSE(tinta.isEmpty()) << "la hoja " << i + 1 << " llegó en blanco";
    const double centro = (tinta.top() + tinta.bottom()) / 2.0 / hoja.height();
    const double esperado = (100 + 400 * i + 150) / 1488.0;
    EXPECT_NEAR(centro, esperado, 0.08) << "hoja " << i + 1;
  }
  QFile::remove(pdf);
}

}  // namespace
}  // namespace bruvela
