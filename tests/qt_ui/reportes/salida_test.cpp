// La salida de un reporte: el PDF (sin pérdida, entero o nada), la impresión según cuántas impresoras
// haya, el correo con un enviador falso y el enlace de WhatsApp.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include "../dispositivos/impresoras_comandos_falsos.h"
#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "nucleo/rutas.h"
#include "nucleo/seguridad.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/reportes/envio_reporte_qt.h"
#include "qt_ui/reportes/reporte_salida_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/guion_qt.h"

namespace bruvela {
namespace {

using pruebas::BaseTemporal;
using pruebas::boton;

// Una imagen con colores que un JPEG no devolvería iguales: rayas de un pixel y un degradado.
QImage imagen_de_prueba(int ancho = 301, int alto = 157) {
  // Even columns are white and odd ones coloured, so neighbouring pixels differ sharply: (0, 0) is
  // white and (1, 0) is (1, 0, 40). The default size is unusual enough to be recognised in what
  // the PDF tools print.
  QImage img(ancho, alto, QImage::Format_RGB32);
  for (int y = 0; y < alto; ++y)
    for (int x = 0; x < ancho; ++x)
      img.setPixel(x, y, (x % 2) ? qRgb(x % 256, (y * 3) % 256, 40) : qRgb(255, 255, 255));
  return img;
}

// Runs an external tool and returns its standard output. The tests need pdfinfo, pdfimages and
// pdftotext installed. If one is missing the wait fails and the test is marked as failed, though
// the text still comes back and the caller goes on.
QString correr(const QString& programa, const QStringList& args) {
  QProcess p;
  p.start(programa, args);
  EXPECT_TRUE(p.waitForFinished(20000)) << programa.toStdString();
  EXPECT_EQ(p.exitCode(), 0) << QString::fromUtf8(p.readAllStandardError()).toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// La carpeta de reportes del programa, dentro de una temporal.
struct CarpetaDelPrograma {
  QTemporaryDir dir;
  // Read by the member initializer, before the constructor body changes the base folder. Reading
  // it later would save the temporary path and nothing would be restored.
  QString anterior = rutas::BASE_DIR();
  CarpetaDelPrograma() { rutas::establecer_base(dir.path()); }
  // The base is put back in the destructor body, before the members are destroyed, so the program
  // does not point at a folder already deleted.
  ~CarpetaDelPrograma() { rutas::establecer_base(anterior); }
};

// Checks the saved file from outside with the PDF tools: one page, one point per pixel, a single
// lossless image and no text. The program folder and the destination are separate, so creating the
// reports folder does not disturb the destination.
TEST(GuardarPdf, UnaSolaImagenSinPerdidaDelTamanoDelReporte) {
  CarpetaDelPrograma programa;
  QTemporaryDir destino;
  const QImage img = imagen_de_prueba();
  Silenciar s;
  s.elegir_archivo(destino.filePath("balance"));  // sin extensión: se le agrega
  const std::optional<QString> ruta = guardar_pdf(img, nullptr, QStringLiteral("reporte_20260825_1742.pdf"));
  ASSERT_TRUE(ruta);
  EXPECT_EQ(*ruta, destino.filePath("balance.pdf"));
  EXPECT_TRUE(s.mensajes().empty());
  EXPECT_EQ(s.pedidos(), QStringList{"Guardar reporte"});
  // The reports folder has to exist after saving even though the user chose another place.
  EXPECT_TRUE(QDir(rutas::REPORTES_DIR()).exists());

  const QString info = correr("pdfinfo", {*ruta});
  EXPECT_TRUE(info.contains(QRegularExpression(R"(Pages:\s+1\n)"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression(R"(Page size:\s+301 x 157 pts)"))) << info.toStdString();

  const QStringList renglones = correr("pdfimages", {"-list", *ruta}).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(renglones.size(), 3) << renglones.join('\n').toStdString();  // dos de encabezado, una imagen
  const QStringList campos = renglones[2].simplified().split(' ');
  // Columns of the pdfimages listing, counted from zero: 3 is width, 4 is height and 8 is the
  // encoding. There a JPEG would read "jpeg", while "image" means the pixels were not stored in a
  // lossy format.
  EXPECT_EQ(campos[3], "301");
  EXPECT_EQ(campos[4], "157");
  EXPECT_EQ(campos[8], "image") << "la imagen no va sin pérdida: " << campos[8].toStdString();

  // Lo que sale del PDF es pixel por pixel lo que entró.
  correr("pdfimages", {"-png", *ruta, destino.filePath("sacada")});
  // pdfimages takes a prefix and adds the number of the image, so the first one ends in -000.png.
  const QImage sacada(destino.filePath("sacada-000.png"));
  ASSERT_FALSE(sacada.isNull());
  // Both sides are brought to the same pixel format first, because the PNG may load in another one
  // and the comparison should depend on the colours alone.
  EXPECT_EQ(sacada.convertToFormat(QImage::Format_RGB888), img.convertToFormat(QImage::Format_RGB888));
  EXPECT_TRUE(correr("pdftotext", {*ruta, "-"}).trimmed().isEmpty());  // solo la imagen, ningún texto aparte
}

TEST(GuardarPdf, RutaQueNoSePuedeEscribirDiceElMotivoYNoDejaNada) {
  CarpetaDelPrograma programa;
  QTemporaryDir destino;
  // The parent folder does not exist, so opening the file for writing fails whatever permissions
  // the test runs with.
  const QString ruta = destino.filePath("no_existe/balance.pdf");
  Silenciar s;
  s.elegir_archivo(ruta);
  EXPECT_FALSE(guardar_pdf(imagen_de_prueba(), nullptr, QStringLiteral("r.pdf")));
  ASSERT_EQ(s.mensajes().size(), 1u);
  const MensajeRegistrado& m = s.mensajes()[0];
  EXPECT_EQ(m.tipo, TIPO_ERROR);
  EXPECT_EQ(m.titulo, "No se pudo guardar");
  EXPECT_TRUE(m.texto.startsWith("No se pudo guardar el PDF en:\n" + ruta + "\n\n")) << m.texto.toStdString();
  // Takes what follows the "Detalle: " mark. The wording of the reason is left open, but it cannot
  // be blank.
  const QString detalle = m.texto.section("Detalle: ", 1);
  EXPECT_FALSE(detalle.trimmed().isEmpty()) << m.texto.toStdString();
  // Neither the missing folder nor a half-written file may appear after the failure.
  EXPECT_TRUE(QDir(destino.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(GuardarPdf, UnPdfAnteriorNoSePierdeSiElNuevoNoSeArma) {
  CarpetaDelPrograma programa;
  QTemporaryDir destino;
  const QString ruta = destino.filePath("balance.pdf");
  {
    // The block closes the file before guardar_pdf runs, so its content is already on disk.
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("el de ayer");
  }
  Silenciar s;
  s.elegir_archivo(ruta);
  EXPECT_FALSE(guardar_pdf(QImage(), nullptr, QStringLiteral("r.pdf")));  // sin imagen no hay PDF
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_TRUE(s.mensajes()[0].texto.contains("Detalle: El reporte no tiene imagen."));
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "el de ayer");
  // Just the old file remains: the failed attempt leaves no temporary one beside it.
  EXPECT_EQ(QDir(destino.path()).entryList(QDir::Files).size(), 1);
}

TEST(GuardarPdf, CancelarNoGuardaNiDiceNada) {
  CarpetaDelPrograma programa;
  Silenciar s;
  // An empty optional stands for the user closing the file dialog. It returns nothing, like an
  // error does, but without any message, because cancelling is not a failure.
  s.elegir_archivo(std::nullopt);
  EXPECT_FALSE(guardar_pdf(imagen_de_prueba(), nullptr, QStringLiteral("r.pdf")));
  EXPECT_TRUE(s.mensajes().empty());
}

TEST(VistaPrevia, AnchoTopadoYLaImagenSinEscalar) {
  BaseTemporal base;
  // The image is wider than the window limit, so the window stays at 1300 while the picture keeps
  // its 2000 pixels and is reached by scrolling.
  DialogoReporte d(nullptr, base.db(), imagen_de_prueba(2000, 900), QStringLiteral("r.pdf"));
  EXPECT_EQ(d.width(), 1300);
  EXPECT_EQ(d.windowTitle(), "Vista previa del reporte");
  d.show();
  // The scroll bar gets its range when the layout is worked out, so the window has to be shown and
  // its events handled before looking at it.
  QApplication::processEvents();
  EXPECT_EQ(d.lamina->pixmap().size(), QSize(2000, 900));
  EXPECT_GT(d.area->horizontalScrollBar()->maximum(), 0);
  for (const char* t : {"🖨 Imprimir", "Exportar PDF", "✉ Enviar por correo", "💬 WhatsApp", "Cerrar"})
    EXPECT_NE(boton(d, QString::fromUtf8(t)), nullptr);

  // The last argument removes the actions and leaves just the close button. boton_imprimir is then
  // null, so code that uses it has to check first.
  DialogoReporte sin_acciones(nullptr, base.db(), imagen_de_prueba(), QStringLiteral("nosotros.pdf"), false);
  EXPECT_EQ(sin_acciones.boton_imprimir, nullptr);
  // The width is the image plus 60: 301 + 60 = 361, below the limit that applied to the 2000-pixel
  // image.
  EXPECT_EQ(sin_acciones.width(), 361);
  QStringList textos;
  for (auto* b : sin_acciones.findChildren<QPushButton*>()) textos << b->text();
  EXPECT_EQ(textos, QStringList{"Cerrar"});
}

TEST(VistaPrevia, ExportarPdfDiceDondeQuedo) {
  CarpetaDelPrograma programa;
  BaseTemporal base;
  QTemporaryDir destino;
  DialogoReporte d(nullptr, base.db(), imagen_de_prueba(), QStringLiteral("r.pdf"));
  Silenciar s;
  // The extension is in capitals and has to be accepted as it is. Adding another would give
  // x.PDF.pdf, and the message would name a different file from the one chosen.
  s.elegir_archivo(destino.filePath("x.PDF"));
  boton(d, "Exportar PDF")->click();
  EXPECT_EQ(
      s.mensajes(),
      (std::vector<MensajeRegistrado>{{TIPO_INFO, "Guardado", "Reporte exportado en:\n" + destino.filePath("x.PDF")}}));
  EXPECT_TRUE(QFile::exists(destino.filePath("x.PDF")));
  EXPECT_TRUE(d.bytes_pdf().startsWith("%PDF-"));
}

// Each case sets up its printers, scripts the answers the user would give, presses the button and
// compares what the fake lp received.
TEST(VistaPrevia, ImprimirSegunLasImpresorasConfiguradas) {
  struct Impresora {
    const char* alias;
    const char* sistema;
    bool pred;
  };
  struct Caso {
    const char* nombre;
    std::vector<Impresora> impresoras;
    bool respuesta;             // a "¿Intentar con la predeterminada?"
    std::optional<int> elegir;  // fila elegida en el diálogo (si se abre)
    QStringList opciones;       // lo que lp recibe antes del archivo; vacío y sin lp: no se imprimió
    bool imprime;
    QString preseleccion;  // la que el diálogo trae elegida
  };
  const std::vector<Caso> casos{
      {"ninguna y no", {}, false, {}, {}, false, {}},
      {"ninguna y sí: la predeterminada del sistema", {}, true, {}, {}, true, {}},
      {"una, aunque no sea la predeterminada", {{"Caja", "Caja_80", false}}, true, {}, {"-d", "Caja_80"}, true, {}},
      {"tres sin predeterminada: la primera por alias",
       {{"Oficina", "HP_Oficina", false}, {"Bodega", "Epson_B", false}, {"Caja", "Caja_80", false}},
       true,
       2,
       {"-d", "HP_Oficina"},
       true,
       "Epson_B"},
      {"tres con predeterminada",
       {{"Oficina", "HP_Oficina", false}, {"Bodega", "Epson_B", false}, {"Caja", "Caja_80", true}},
       true,
       0,
       {"-d", "Epson_B"},
       true,
       "Caja_80"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    BaseTemporal base;
    for (const Impresora& i : c.impresoras) base->agregar_impresora(i.alias, i.sistema, i.pred);
    pruebas::ComandosDeImpresion cmd;
    // The fake lp notes its arguments and reports success, so nothing reaches a real printer.
    cmd.lp_que_anota("exit 0");
    DialogoReporte d(nullptr, base.db(), imagen_de_prueba(), QStringLiteral("r.pdf"));
    Silenciar s;
    // The question about the system's default printer is scripted just for the case without
    // configured printers, where it is expected.
    if (c.impresoras.empty()) s.responder(c.respuesta);
    QString preseleccion;
    if (c.elegir)
      s.con_dialogo([&](QDialog& dlg) {
        auto& e = dynamic_cast<DialogoElegirImpresora&>(dlg);
        // Reads the selected entry before changing it, since afterwards the preselection would be
        // lost. The entry's data is the system name, not the alias on screen.
        preseleccion = e.lista->currentData().toString();
        // The list goes by alias: Bodega, Caja, Oficina. Row 2 is therefore Oficina, although it
        // was added first, and row 0 is Bodega, which differs from the preselected Caja in the
        // last case.
        e.lista->setCurrentIndex(*c.elegir);
        e.boton_imprimir->click();
        return dlg.result();
      });
    boton(d, "🖨 Imprimir")->click();
    // Nothing may remain in the script: a leftover answer means the question or the dialog it was
    // meant for did not appear.
    EXPECT_EQ(s.guion_pendiente(), 0u);
    EXPECT_EQ(preseleccion, c.preseleccion);
    QStringList args = cmd.argumentos_de_lp();
    if (!c.imprime) {
      EXPECT_TRUE(args.isEmpty());
      // After a "no" the last message may be the question itself, but there must be no notice of
      // success or error behind it.
      EXPECT_TRUE(s.mensajes().empty() || s.mensajes().back().tipo == TIPO_PREGUNTA);
      continue;
    }
    ASSERT_FALSE(args.isEmpty());
    // The last argument is the path of the file to print, which changes from run to run, so it is
    // dropped before comparing. With no printer configured nothing is left, which means lp was
    // called without -d and the system picks the printer.
    args.removeLast();
    EXPECT_EQ(args, c.opciones);
    ASSERT_FALSE(s.mensajes().empty());
    EXPECT_EQ(s.mensajes().back().tipo, TIPO_INFO);
    EXPECT_EQ(s.mensajes().back().titulo, "Impresión");
    EXPECT_EQ(s.mensajes().back().texto, QStringLiteral("Reporte enviado a la impresora."));
  }
}

TEST(VistaPrevia, UnaImpresoraQueFallaDiceElMensajeDeLaImpresora) {
  BaseTemporal base;
  base->agregar_impresora("Caja", "Caja_vieja", true);
  pruebas::ComandosDeImpresion cmd;
  // Writes its reason to the error output and ends with 1. The test wants that reason in the
  // message to the user, not just a general failure.
  cmd.lp_que_anota("echo 'lp: The printer or class does not exist.' >&2; exit 1");
  DialogoReporte d(nullptr, base.db(), imagen_de_prueba(), QStringLiteral("r.pdf"));
  Silenciar s;
  d.imprimir();
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].titulo, "Error al imprimir");
  EXPECT_TRUE(s.mensajes()[0].texto.contains("The printer or class does not exist."));
}

// Un reporte de tres páginas, cada una con un tono propio para reconocerla.
class TresPaginas final : public DocumentoReporte {
 public:
  int paginas() override { return 3; }
  // Pages count from zero and the red tone is 60 * i, giving 0, 60 and 120. One pixel is thus
  // enough to know which page is shown.
  QImage pagina(int i) override {
    ++dibujadas;
    QImage img(400, 518, QImage::Format_RGB32);
    img.fill(QColor(60 * i, 100, 200));
    return img;
  }
  int dibujadas = 0;
};

// If the page line is not found the captured text is empty and toInt() gives 0, so an unreadable
// PDF fails the comparison with 3.
int paginas_del_pdf(const QString& ruta) {
  static const QRegularExpression paginas(QStringLiteral("Pages:\\s+(\\d+)"));
  return paginas.match(correr(QStringLiteral("pdfinfo"), {ruta})).captured(1).toInt();
}

// Goes through the three pages with the buttons, then checks that the saved file, the bytes for
// the mail and the print job contain all of them and not just the page on screen.
TEST(VistaPrevia, UnReporteDeVariasPaginasSeVeSeGuardaYSeImprimePorPaginas) {
  CarpetaDelPrograma programa;
  BaseTemporal base;
  base->agregar_impresora("Caja", "Caja_80", true);
  auto doc = std::make_shared<TresPaginas>();
  DialogoReporte d(nullptr, base.db(), doc, QStringLiteral("historial_ventas_20260825_1742.pdf"));
  ASSERT_NE(d.etiqueta_pagina, nullptr);
  EXPECT_EQ(d.etiqueta_pagina->text(), QStringLiteral("Página 1 de 3"));
  // The buttons are disabled at the ends: "previous" on the first page and "next" on the last.
  EXPECT_FALSE(d.boton_anterior->isEnabled());
  EXPECT_EQ(d.imagen().pixelColor(5, 5), QColor(0, 100, 200));
  d.boton_siguiente->click();
  d.boton_siguiente->click();
  EXPECT_EQ(d.etiqueta_pagina->text(), QStringLiteral("Página 3 de 3"));
  EXPECT_EQ(d.imagen().pixelColor(5, 5), QColor(120, 100, 200));
  EXPECT_FALSE(d.boton_siguiente->isEnabled());
  EXPECT_EQ(d.lamina->pixmap().size(), QSize(400, 518));
  d.boton_anterior->click();
  // pagina_actual() counts from zero while the label counts from one, so going back from "Página 3
  // de 3" gives 1.
  EXPECT_EQ(d.pagina_actual(), 1);

  // El PDF guardado y el del correo llevan las tres páginas.
  QTemporaryDir destino;
  {
    Silenciar s;
    s.elegir_archivo(destino.filePath("ventas.pdf"));
    boton(d, "Exportar PDF")->click();
  }
  EXPECT_EQ(paginas_del_pdf(destino.filePath("ventas.pdf")), 3);
  QFile correo(destino.filePath("correo.pdf"));
  ASSERT_TRUE(correo.open(QIODevice::WriteOnly));
  correo.write(d.bytes_pdf());
  // Closed before pdfinfo reads it, because bytes still in the buffer would make the PDF look cut
  // short.
  correo.close();
  EXPECT_EQ(paginas_del_pdf(correo.fileName()), 3);

  // A la impresora va un solo trabajo de tres hojas, ajustadas a la hoja.
  pruebas::ComandosDeImpresion cmd;
  const QString copia = destino.filePath("impreso.pdf");
  // The shell loop leaves the last argument in u, which is the file to print, and copies it while
  // lp is running. This way the test does not depend on the printed file still being there
  // afterwards.
  cmd.lp_que_anota("for a in \"$@\"; do u=\"$a\"; done; cp \"$u\" '" + QFile::encodeName(copia) + "'; exit 0");
  Silenciar s;
  boton(d, "🖨 Imprimir")->click();
  ASSERT_FALSE(s.mensajes().empty());
  EXPECT_EQ(s.mensajes().back().titulo, "Impresión");
  QStringList args = cmd.argumentos_de_lp();
  ASSERT_FALSE(args.isEmpty());
  args.removeLast();
  // The report with several pages adds fit-to-page, while the single images of the earlier cases
  // are sent without that option.
  EXPECT_EQ(args, (QStringList{"-d", "Caja_80", "-o", "fit-to-page"}));
  EXPECT_EQ(paginas_del_pdf(copia), 3);
}

// ----- WhatsApp -----

TEST(WhatsApp, NumeroSoloDigitos) {
  EXPECT_EQ(normalizar_numero_whatsapp("+52 (222) 555-0142"), "522225550142");
  EXPECT_EQ(normalizar_numero_whatsapp(""), "");
  // A text without digits gives an empty number instead of an error, so the caller has to check
  // the length.
  EXPECT_EQ(normalizar_numero_whatsapp("sin número"), "");
}

TEST(WhatsApp, ElEnlaceLlevaElTextoCodificadoUnaSolaVez) {
  // The text mixes characters with a meaning of their own in a URL. The percent sign has to become
  // %25 and the ampersand %26, since a bare one would cut the message there. Encoding twice would
  // turn %20 into %2520.
  const QUrl url = enlace_whatsapp("522225550142", "Reporte de mañana & ayer: 50% ~ a/b");
  EXPECT_TRUE(url.isValid());
  EXPECT_EQ(url.toEncoded(), QByteArray("https://wa.me/522225550142?text=Reporte%20de%20ma%C3%B1ana%20%26%20ayer%3A%"
                                        "2050%25%20~%20a/b"));
  EXPECT_EQ(url.host(), "wa.me");
  EXPECT_EQ(url.path(), "/522225550142");
}

// While it lives, links are noted instead of opened. The opener is shared by the whole program, so
// the previous one is kept and put back at the end.
struct EnlacesAnotados {
  std::vector<QUrl> abiertos;
  AbridorDeEnlaces anterior;
  EnlacesAnotados() {
    // The function stored in the program points to this object, so it must not be copied or moved
    // while it is in place.
    anterior = poner_abridor_de_enlaces([this](const QUrl& u) { abiertos.push_back(u); });
  }
  ~EnlacesAnotados() { poner_abridor_de_enlaces(std::move(anterior)); }
};

TEST(WhatsApp, GuardaElPdfAbreElEnlaceYRecuerdaElNumeroComoSeTecleo) {
  CarpetaDelPrograma programa;
  BaseTemporal base;
  EnlacesAnotados enlaces;
  QTemporaryDir destino;
  DialogoEnviarWhatsapp d(nullptr, base.db(), imagen_de_prueba(), QStringLiteral("reporte_20260825_1742.pdf"));
  EXPECT_EQ(d.mensaje->toPlainText(),
            QStringLiteral("Te comparto el reporte \"reporte_20260825_1742.pdf\" — adjunto el PDF a continuación."));
  // The same text is used in two ways: the link takes just its digits, and the setting keeps the
  // signs and spaces as typed, without those at the ends.
  d.numero->setText("  +52 (222) 555-0142 ");
  d.mensaje->setPlainText("  Hola & adiós  ");
  Silenciar s;
  s.elegir_archivo(destino.filePath("wa.pdf"));
  d.boton_enviar->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(QFile::exists(destino.filePath("wa.pdf")));
  EXPECT_EQ(base->get_config(CLAVE_ULTIMO_WHATSAPP_NUMERO), "+52 (222) 555-0142");
  ASSERT_EQ(enlaces.abiertos.size(), 1u);
  // The message is trimmed before being encoded, so the link neither starts nor ends with %20.
  EXPECT_EQ(enlaces.abiertos[0].toEncoded(), QByteArray("https://wa.me/522225550142?text=Hola%20%26%20adi%C3%B3s"));
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].titulo, "Listo");
  EXPECT_TRUE(s.mensajes()[0].texto.startsWith("El PDF se guardó en:\n" + destino.filePath("wa.pdf") + "\n\n"));

  // A new dialog over the same database shows that the number is read back when the dialog is
  // built.
  DialogoEnviarWhatsapp otra(nullptr, base.db(), imagen_de_prueba(), QStringLiteral("r.pdf"));
  EXPECT_EQ(otra.numero->text(), "+52 (222) 555-0142");
}

TEST(WhatsApp, NueveDigitosNoLleganAlDialogoDeArchivo) {
  BaseTemporal base;
  EnlacesAnotados enlaces;
  DialogoEnviarWhatsapp d(nullptr, base.db(), imagen_de_prueba(), QStringLiteral("r.pdf"));
  // It has eleven characters but nine digits, so the limit of ten has to be applied after removing
  // the dashes.
  d.numero->setText("222-555-014");
  Silenciar s;
  d.enviar();
  // The number is checked before asking where to save, so the user does not choose a file for a
  // message that cannot go out.
  EXPECT_TRUE(s.pedidos().isEmpty());
  EXPECT_EQ(s.mensajes(),
            (std::vector<MensajeRegistrado>{
                {TIPO_ERROR, "Error", "Ingresa un número válido, con código de país (mínimo 10 dígitos)."}}));
  EXPECT_TRUE(enlaces.abiertos.empty());
  EXPECT_NE(d.result(), QDialog::Accepted);
}

TEST(WhatsApp, CancelarElGuardadoDejaElDialogoYNoGuardaNada) {
  CarpetaDelPrograma programa;
  BaseTemporal base;
  EnlacesAnotados enlaces;
  DialogoEnviarWhatsapp d(nullptr, base.db(), imagen_de_prueba(), QStringLiteral("r.pdf"));
  d.numero->setText("5212225550142");
  // The number is valid, so the cancelled file dialog is what stops the sending here.
  Silenciar s;
  s.elegir_archivo(std::nullopt);
  d.enviar();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_TRUE(s.mensajes().empty());
  EXPECT_TRUE(enlaces.abiertos.empty());
  // The number is remembered after a save that succeeded, not when sending is attempted.
  // get_config_opt lets the test tell a missing setting from a blank one.
  EXPECT_FALSE(base->get_config_opt(CLAVE_ULTIMO_WHATSAPP_NUMERO));
}

// ----- Correo -----

struct EnviadorFalso {
  // Filled on each call, including those answered with a failure, so its size tells how many
  // attempts reached the sender.
  std::vector<CorreoSaliente> recibidos;
  ResultadoEnvioCorreo respuesta{true, "Correo enviado a ana@ejemplo.mx."};
  EnviadorCorreo anterior;
  EnviadorFalso() {
    // The answer is read when a mail is sent, not when the sender is installed, so a test can
    // change respuesta between attempts. As it captures this, the object has to stay where it is.
    anterior = poner_enviador_correo([this](const CorreoSaliente& c) {
      recibidos.push_back(c);
      return respuesta;
    });
  }
  ~EnviadorFalso() { poner_enviador_correo(std::move(anterior)); }
};

TEST(Correo, SinCuentaSoloAvisa) {
  BaseTemporal base;
  EnviadorFalso enviador;
  DialogoReporte d(nullptr, base.db(), imagen_de_prueba(), QStringLiteral("r.pdf"));
  Silenciar s;
  boton(d, "✉ Enviar por correo")->click();
  EXPECT_EQ(s.mensajes(), (std::vector<MensajeRegistrado>{
                              {TIPO_AVISO, "Correo no configurado",
                               "Todavía no has configurado una cuenta de correo.\nVe a Configuración > Mi Sistema > "
                               "Correo… para agregarla."}}));
  // The account is checked before the dialog opens, so the user does not write a mail that has no
  // way out.
  EXPECT_TRUE(s.dialogos().isEmpty());
  EXPECT_TRUE(enviador.recibidos.empty());
}

// Three attempts are made in the same dialog: a bad address, a refusal by the server and a
// success. Just the last one may store the recipient and close the dialog.
TEST(Correo, ElDestinatarioSeGuardaSoloTrasUnEnvioQueSalio) {
  BaseTemporal base;
  base->set_config(CLAVE_CONFIG_CORREO,
                   QStringLiteral(R"({"servidor":"smtp.ejemplo.mx","usuario":"tienda","contrasena":"%1"})")
                       .arg(cifrar_texto("s3creta")));
  // With the shop's address configured the dialog offers a button to use it, with the address in
  // its text.
  base->set_config(CLAVE_CORREO_NEGOCIO, "tienda@ejemplo.mx");
  EnviadorFalso enviador;
  DialogoReporte vista(nullptr, base.db(), imagen_de_prueba(), QStringLiteral("reporte_20260825_1742.pdf"));
  Silenciar s;
  s.con_dialogo([&](QDialog& dlg) -> int {
    auto& d = dynamic_cast<DialogoEnviarCorreo&>(dlg);
    // The subject comes from the suggested file name, with the extension removed and the
    // underscores turned into spaces.
    EXPECT_EQ(d.asunto->text(), QStringLiteral("Lavandería — reporte 20260825 1742"));
    // An ASSERT cannot be used here because the lambda returns a value, so the failure is noted by
    // hand and the dialog is closed before the null pointer is used.
    if (!d.boton_correo_tienda) {
      ADD_FAILURE() << "sin el botón del correo de la tienda";
      return QDialog::Rejected;
    }
    EXPECT_EQ(d.boton_correo_tienda->text(), QStringLiteral("📩 Usar el correo de la tienda (tienda@ejemplo.mx)"));

    d.destinatario->setText("sin arroba");
    d.enviar();
    EXPECT_TRUE(enviador.recibidos.empty());

    d.destinatario->setText("  ana@ejemplo.mx  ");
    // A subject of spaces counts as empty, and the mail that goes out carries the default one,
    // "Reporte de la lavandería".
    d.asunto->setText("   ");
    enviador.respuesta = {false, "El servidor rechazó la conexión."};
    d.enviar();
    EXPECT_FALSE(base->get_config_opt(CLAVE_ULTIMO_CORREO_DESTINATARIO));
    EXPECT_NE(d.result(), QDialog::Accepted);
    // After a refusal the button has its text back and can be pressed, otherwise the user could
    // not try again without reopening the dialog.
    EXPECT_EQ(d.boton_enviar->text(), "Enviar");
    EXPECT_TRUE(d.boton_enviar->isEnabled());

    enviador.respuesta = {true, "Correo enviado a ana@ejemplo.mx."};
    d.enviar();
    return dlg.result();
  });
  vista.enviar_por_correo();
  EXPECT_EQ(s.dialogos(), QStringList{"Enviar por correo"});
  EXPECT_EQ(s.mensajes(), (std::vector<MensajeRegistrado>{
                              {TIPO_ERROR, "Error", "Ingresa un correo de destinatario válido."},
                              {TIPO_ERROR, "Error al enviar", "El servidor rechazó la conexión."},
                              {TIPO_INFO, "Enviado", "Correo enviado a ana@ejemplo.mx."},
                          }));
  EXPECT_EQ(base->get_config(CLAVE_ULTIMO_CORREO_DESTINATARIO), "ana@ejemplo.mx");
  // Two and not three: the address without an at sign is rejected by the dialog and does not reach
  // the sender.
  ASSERT_EQ(enviador.recibidos.size(), 2u);
  const CorreoSaliente& c = enviador.recibidos.back();
  EXPECT_EQ(c.destinatario, "ana@ejemplo.mx");
  EXPECT_EQ(c.asunto, "Reporte de la lavandería");
  EXPECT_EQ(c.cuerpo, "Te comparto el reporte adjunto en PDF.");
  EXPECT_EQ(c.nombre_adjunto, "reporte_20260825_1742.pdf");
  EXPECT_TRUE(c.adjunto.startsWith("%PDF-"));
  EXPECT_EQ(c.cuenta.value("contrasena", ""), "s3creta");  // en claro solo en la copia que se manda
  EXPECT_EQ(c.cuenta.value("servidor", ""), "smtp.ejemplo.mx");
  // The stored setting keeps its encrypted form after sending, and the messages shown to the user
  // do not contain the password either.
  EXPECT_FALSE(base->get_config(CLAVE_CONFIG_CORREO).contains("s3creta"));
  for (const MensajeRegistrado& m : s.mensajes()) EXPECT_FALSE(m.texto.contains("s3creta"));
}

TEST(Correo, UnaConfiguracionQueNoEsJsonSeDiceYNoSeManda) {
  BaseTemporal base;
  // Text cut short that does not parse as JSON. The recipient is valid, so the configuration is
  // what stops the sending.
  base->set_config(CLAVE_CONFIG_CORREO, "{roto");
  EnviadorFalso enviador;
  DialogoEnviarCorreo d(nullptr, base.db(), QByteArray("%PDF-"), QStringLiteral("r.pdf"));
  d.destinatario->setText("ana@ejemplo.mx");
  Silenciar s;
  d.enviar();
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_TRUE(s.mensajes()[0].texto.startsWith("La configuración de correo es inválida."));
  EXPECT_TRUE(enviador.recibidos.empty());
}

TEST(Correo, SinEnviadorPuestoFallaYLoDice) {
  // An empty function means there is no sender. Calling it directly would throw
  // std::bad_function_call, so enviar_correo has to answer with a failed result and a message
  // instead.
  const EnviadorCorreo anterior = poner_enviador_correo({});
  const ResultadoEnvioCorreo r = enviar_correo(CorreoSaliente{});
  // The previous sender is restored before the checks, so the tests that run later find it in
  // place whatever the result.
  poner_enviador_correo(anterior);
  EXPECT_FALSE(r.exito);
  EXPECT_FALSE(r.mensaje.isEmpty());
}

}  // namespace
}  // namespace bruvela
