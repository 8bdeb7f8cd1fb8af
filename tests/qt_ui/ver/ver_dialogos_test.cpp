// Los diálogos del menú Ver: las tarjetas que dan la vuelta, el contacto sin y con direcciones, y la
// ventana de versión contra un servidor local, también cerrada mientras la consulta sigue en camino.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <latch>
#include <memory>
#include <utility>

#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "nucleo/rutas.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/registro_dialogos_qt.h"
#include "qt_ui/reportes/archivo_reporte_qt.h"
#include "qt_ui/reportes/reporte_salida_qt.h"
#include "qt_ui/ver/contacto_qt.h"
#include "qt_ui/ver/paginado_qt.h"
#include "qt_ui/ver/paginas_ver_qt.h"
#include "qt_ui/ver/version_qt.h"
#include "reportes/paginas_ver.h"
#include "servicios/catalogo_versiones.h"
#include "soporte/base_temporal.h"
#include "soporte/esperar.h"
#include "soporte/servidor_http.h"

namespace bruvela {
namespace {

using pruebas::esperar;
using pruebas::ServidorHttp;

// Los enlaces que se abrirían en el navegador, anotados.
struct Enlaces {
  std::vector<QUrl> abiertos;
  AbridorDeEnlaces anterior;
  Enlaces() {
    // The lambda keeps a raw pointer to this object, so an Enlaces must stay where it was built.
    // From here until its destruction, links are recorded in the vector and nothing reaches a
    // browser.
    anterior = poner_abridor_de_enlaces([this](const QUrl& u) { abiertos.push_back(u); });
  }
  // The destructor body runs before the members are destroyed, so the previous opener is back in
  // place before the vector that the lambda writes to disappears.
  ~Enlaces() { poner_abridor_de_enlaces(anterior); }
};

// La carpeta del programa en un temporal, para el logo y la animación.
struct CarpetaPrograma {
  QTemporaryDir dir;
  // This initializer runs before the constructor body, so it reads the base folder while it is
  // still the old one. The destructor puts that folder back before QTemporaryDir deletes its own.
  QString antes = rutas::BASE_DIR();
  CarpetaPrograma() { rutas::establecer_base(dir.path()); }
  ~CarpetaPrograma() { rutas::establecer_base(antes); }
  QString ruta(const QString& archivo) const { return QDir(dir.path()).filePath(archivo); }
};

TEST(VerRegistro, CadaDialogoDelMenuEstaAnotado) {
  for (const char* ident : {"nosotros", "lineamientos", "consejos", "compatibilidad", "contacto", "version"})
    EXPECT_NE(dialogo_registrado(QString::fromLatin1(ident)), nullptr) << ident;
}

TEST(VerRegistro, ElMenuLosAbreYCierran) {
  pruebas::BaseTemporal base;
  Silenciar s(false, false);
  ContextoDialogo ctx{nullptr, base.db(), {}};
  for (const char* ident : {"nosotros", "lineamientos", "consejos", "compatibilidad", "contacto"})
    EXPECT_FALSE((*dialogo_registrado(QString::fromLatin1(ident)))(ctx)) << ident;
  // The titles follow the order of the list above. "nosotros" and "compatibilidad" both open the
  // report preview, which is why the same title appears first and fourth.
  EXPECT_EQ(s.dialogos(), (QStringList{QStringLiteral("Vista previa del reporte"), QStringLiteral("Lineamientos"),
                                       QStringLiteral("Consejos del sistema"),
                                       QStringLiteral("Vista previa del reporte"), QStringLiteral("Contacto")}));
  EXPECT_TRUE(s.mensajes().empty());
}

TEST(Paginado, AnteriorYSiguienteDanLaVuelta) {
  pruebas::BaseTemporal base;
  auto d = abrir_consejos(nullptr, base.db());
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Consejos del sistema"));
  // With 32 cards the positions run from 0 to 31, so going back from 0 lands on 31 and going
  // forward from 31 lands on 0.
  EXPECT_EQ(d->total(), 32);
  EXPECT_EQ(d->posicion(), 0);
  EXPECT_EQ(d->boton_siguiente->text(), QStringLiteral("Siguiente consejo ▶"));
  // Builds the expected image from the same card data. The position counts from 0 but the number
  // drawn counts from 1, so position 31 is drawn as 32 of 32. "Mi Lavandería" is the name expected
  // when the base has none configured.
  auto tarjeta = [&](int i) {
    const Tarjeta& t = CONSEJOS_SISTEMA()[static_cast<std::size_t>(i)];
    return generar_consejo_imagen(QStringLiteral("Mi Lavandería"), i + 1, 32, t.titulo, t.texto, t.icono);
  };
  EXPECT_EQ(d->imagen(), tarjeta(0));
  d->boton_anterior->click();
  EXPECT_EQ(d->posicion(), 31);
  EXPECT_EQ(d->imagen(), tarjeta(31));
  d->boton_siguiente->click();
  EXPECT_EQ(d->posicion(), 0);
  d->boton_siguiente->click();
  EXPECT_EQ(d->imagen(), tarjeta(1));
}

TEST(Paginado, LosLineamientosLlevanSuCategoriaYSuPalabra) {
  pruebas::BaseTemporal base;
  // The name has to be stored before the dialog opens, since the expected image further down
  // carries it.
  base->set_config(CLAVE_NOMBRE_NEGOCIO, QStringLiteral("Lavandería La Espuma"));
  auto d = abrir_lineamientos(nullptr, base.db());
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Lineamientos"));
  EXPECT_EQ(d->boton_siguiente->text(), QStringLiteral("Siguiente ▶"));
  // Two steps from position 0 reach index 2, which the card shows as number 3 of 6.
  d->siguiente();
  d->siguiente();
  const Tarjeta& t = LINEAMIENTOS_SISTEMA()[2];
  EXPECT_EQ(d->imagen(),
            generar_consejo_imagen(QStringLiteral("Lavandería La Espuma"), 3, 6, t.titulo, t.texto, t.icono,
                                   QStringLiteral("Lineamientos"), QStringLiteral("Lineamiento")));
  // La lámina cabe la tarjeta más alta: nada se corta al pasar a ella.
  for (int i = 0; i < d->total(); ++i, d->siguiente()) EXPECT_LE(d->imagen().height() + 20, d->lamina->minimumHeight());
}

TEST(PaginasVer, NosotrosYCompatibilidadSinAcciones) {
  pruebas::BaseTemporal base;
  auto n = abrir_nosotros(nullptr, base.db());
  EXPECT_EQ(n->nombre_sugerido(), QStringLiteral("nosotros.pdf"));
  // A null pointer means the preview was built without that button. The contact dialog differs:
  // its unusable buttons exist and are hidden.
  EXPECT_EQ(n->boton_imprimir, nullptr);
  EXPECT_EQ(n->imagen().width(), 900);
  auto c = abrir_compatibilidad(nullptr, base.db());
  EXPECT_EQ(c->nombre_sugerido(), QStringLiteral("compatibilidad.pdf"));
  EXPECT_EQ(c->boton_pdf, nullptr);
}

// ----- Contacto -----

// Una instalación nueva no trae direcciones: no se ofrece ningún botón que no abriría nada.
TEST(Contacto, SinDireccionesNoHayBotonesQueNoAbran) {
  pruebas::BaseTemporal base;
  CarpetaPrograma programa;
  Enlaces enlaces;
  Silenciar s;
  DialogoContacto d(nullptr, base.db());
  // The program folder is a new, empty temporary one, so there is no animation file to load and no
  // video widget is created.
  EXPECT_EQ(d.video, nullptr);
  // The dialog is never shown, so isVisible() would be false for every button. isHidden() tells
  // apart the ones hidden on purpose from those that would appear with the window.
  EXPECT_TRUE(d.boton_sitio->isHidden());
  EXPECT_TRUE(d.boton_correo->isHidden());
  EXPECT_TRUE(d.boton_facebook->isHidden());
  EXPECT_FALSE(d.sin_datos->isHidden());
  EXPECT_FALSE(d.boton_cerrar->isHidden());
  EXPECT_TRUE(enlaces.abiertos.empty());
  EXPECT_TRUE(s.mensajes().empty());
  EXPECT_TRUE(d.copiado->isHidden());
}

TEST(Contacto, ConDireccionesAbreElSitioCopiaElCorreoYSoloAbreDireccionesWeb) {
  pruebas::BaseTemporal base;
  CarpetaPrograma programa;
  base->set_config(CLAVE_SITIO_FABRICANTE, QStringLiteral("https://quorvex.example/"));
  base->set_config(CLAVE_CORREO_FABRICANTE, QStringLiteral("hola@quorvex.example"));
  base->set_config(CLAVE_FACEBOOK_FABRICANTE, QStringLiteral("file:///etc/passwd"));
  Enlaces enlaces;
  Silenciar s;
  DialogoContacto d(nullptr, base.db());
  EXPECT_EQ(d.boton_sitio->text(), QStringLiteral("🌐  quorvex.example"));
  EXPECT_EQ(d.boton_correo->text(), QStringLiteral("✉  hola@quorvex.example"));
  d.boton_sitio->click();
  // One click does two things: it copies the bare address to the clipboard and opens a mailto
  // link, which is the second entry checked below.
  d.boton_correo->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hola@quorvex.example"));
  EXPECT_FALSE(d.copiado->isHidden());
  EXPECT_EQ(d.copiado->text(), QStringLiteral("Dirección copiada al portapapeles"));
  EXPECT_TRUE(d.boton_facebook->isHidden());  // no es una dirección web: ni se ofrece
  EXPECT_TRUE(d.sin_datos->isHidden());
  // click() works on a hidden button as long as it is enabled, so this reaches the handler. The
  // handler has to reject the file address itself and leave a message that names Facebook.
  d.boton_facebook->click();  // y aunque se pulsara, no se abre
  // Two links are expected, the site and the mailto one. This is an ASSERT because the next lines
  // index the vector.
  ASSERT_EQ(enlaces.abiertos.size(), 2u);
  EXPECT_EQ(enlaces.abiertos[0], QUrl(QStringLiteral("https://quorvex.example/")));
  EXPECT_EQ(enlaces.abiertos[1], QUrl(QStringLiteral("mailto:hola@quorvex.example")));
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_TRUE(s.mensajes()[0].texto.contains(QStringLiteral("Facebook")));
}

TEST(Contacto, LaAnimacionSoloSiEsUnGifDeVerdadYSeDetieneAlCerrar) {
  pruebas::BaseTemporal base;
  CarpetaPrograma programa;
  QFile f(programa.ruta(ARCHIVO_VIDEO));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("esto no es un gif");
  f.close();
  {
    // The file exists under the expected name but its content is plain text, so the name alone
    // must not be enough to create the video. The rest of the dialog is still built.
    DialogoContacto d(nullptr, base.db());
    EXPECT_EQ(d.video, nullptr);
    EXPECT_NE(d.boton_sitio, nullptr);
  }
  // Un GIF de 1 × 1.
  static const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                      0x00, 0x00, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                                      0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
  // Truncate drops the earlier text, so the file holds nothing but the bytes of the image.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(reinterpret_cast<const char*>(gif), sizeof(gif));
  f.close();
  DialogoContacto d(nullptr, base.db());
  ASSERT_NE(d.video, nullptr);
  ASSERT_NE(d.animacion, nullptr);
  // The image measures 1 × 1, so this size can only come from the dialog scaling it to a square of
  // ANCHO_VIDEO.
  EXPECT_EQ(d.animacion->scaledSize(), QSize(ANCHO_VIDEO, ANCHO_VIDEO));
  EXPECT_EQ(d.animacion->state(), QMovie::Running);
  // The dialog is a local object and outlives its own closing, so the animation can still be
  // queried afterwards. Closing must stop it without waiting for the destructor.
  d.boton_cerrar->click();
  EXPECT_EQ(d.animacion->state(), QMovie::NotRunning);
}

// ----- Versión -----

ServidorHttp::Respuesta catalogo(const std::string& entrada, int demora_ms = 0) {
  // Wraps a single entry in the "sistemas" array that the version query reads.
  ServidorHttp::Respuesta r;
  r.cuerpo = R"({"sistemas": [)" + entrada + "]}";
  r.demora_ms = demora_ms;
  return r;
}

struct CasoVersion {
  const char* nombre;
  ServidorHttp::Respuesta respuesta;
  QString estado;
  // Whether the download button must be on offer once the result is painted.
  bool descargar;
};

TEST(Version, ContraUnServidorLocal) {
  // The equal case takes its number from version::VERSION, so it follows the program. The two
  // newer cases depend on VERSION staying below 2.4.0; once the program reaches that number they
  // need a higher one.
  const std::vector<CasoVersion> casos{
      {"falla del servidor", {.estado = 500, .cuerpo = "{}"}, version::ERROR_CONEXION, false},
      {"no es json", {.cuerpo = "<html>"}, version::ERROR_NO_SE_ENTIENDE, false},
      {"la misma versión",
       catalogo(R"({"id": "bruvela", "descargaVersion": ")" + version::VERSION.toStdString() + R"("})"),
       QStringLiteral("Tu sistema está actualizado."), false},
      {"más nueva sin tamaño", catalogo(R"({"id": "bruvela", "descargaVersion": "2.4.0"})"),
       QStringLiteral("Hay una versión nueva en la página: 2.4.0"), true},
      {"más nueva con tamaño", catalogo(R"({"id": "bruvela", "descargaVersion": "2.4.0", "descargaTamanoMB": 92.5})"),
       QStringLiteral("Hay una versión nueva en la página: 2.4.0  (92.5 MB)"), true},
  };
  for (const CasoVersion& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The server is declared before the dialog and so is destroyed after it. The handler refers to
    // the current case, which lasts for the whole iteration.
    ServidorHttp servidor([&](const ServidorHttp::Peticion&) { return c.respuesta; });
    const QString url = QString::fromStdString(servidor.url("/assets/data/sistemas.json"));
    DialogoVersion d(
        nullptr, [url] { return version::consultar_ultima_version(url); }, QString());
    // Checked before waiting, while the dialog still shows its starting text and the search button
    // is hidden. Both change when the result is painted.
    EXPECT_EQ(d.estado->text(), QStringLiteral("Buscando actualizaciones…"));
    EXPECT_TRUE(d.boton_buscar->isHidden());
    ASSERT_TRUE(esperar([&] { return d.pintadas() == 1; }, 15000));
    EXPECT_EQ(d.estado->text(), c.estado);
    EXPECT_FALSE(d.boton_buscar->isHidden());
    EXPECT_EQ(!d.boton_descargar->isHidden(), c.descargar);
  }
}

TEST(Version, SinSitioDiceElMensajeDeConexion) {
  pruebas::BaseTemporal base;
  // The base has no site configured, so the connection message appears with no server involved.
  DialogoVersion d(nullptr, base.db());
  ASSERT_TRUE(esperar([&] { return d.pintadas() == 1; }));
  EXPECT_EQ(d.estado->text(), version::ERROR_CONEXION);
  EXPECT_TRUE(d.boton_descargar->isHidden());
  Silenciar s;
  Enlaces enlaces;
  // Called directly because the button is hidden in this state. The method must explain itself
  // with one message and open no link.
  d.descargar();  // sin sitio no hay página de descargas
  EXPECT_TRUE(enlaces.abiertos.empty());
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_TRUE(s.mensajes()[0].texto.contains(QStringLiteral("no hay nada que abrir")));
}

// Ya a la vista, un resultado más largo que "Buscando…" no queda cortado: la ventana crece con él.
TEST(Version, ElResultadoCabeAunqueLlegueConLaVentanaAbierta) {
  DialogoVersion d(
      nullptr, [] { return version::ResultadoVersion{}; }, QString(), false);
  d.show();
  // This first pass lays the window out for the short starting text. The pass after painting lets
  // the layout react to the longer one, which is the change being measured.
  QApplication::processEvents();
  version::ResultadoVersion r;
  r.error = version::ERROR_CONEXION;
  d.pintar_resultado(false, r);
  QApplication::processEvents();
  // heightForWidth gives the height the wrapped text needs at the label's present width; a smaller
  // label would cut off lines.
  EXPECT_GE(d.estado->height(), d.estado->heightForWidth(d.estado->width()));
  EXPECT_GE(d.height(), d.sizeHint().height());
}

TEST(Version, DescargarSoloAbreHttps) {
  const QString descargas = QStringLiteral("https://quorvex.example/sistemas.html#bruvela");
  struct Caso {
    QString publicada, abre;
  };
  // Only the published https address is opened as it stands. With http, file, javascript or an
  // empty address, the click goes to the downloads page.
  for (const Caso& c : {Caso{QStringLiteral("https://quorvex.example/bruvela-2.4.0.exe"),
                             QStringLiteral("https://quorvex.example/bruvela-2.4.0.exe")},
                        Caso{QStringLiteral("http://quorvex.example/bruvela.exe"), descargas},
                        Caso{QStringLiteral("file:///C:/Windows/System32/calc.exe"), descargas},
                        Caso{QStringLiteral("javascript:alert(1)"), descargas}, Caso{QString(), descargas}}) {
    SCOPED_TRACE(c.publicada.toStdString());
    DialogoVersion d(
        nullptr, [] { return version::ResultadoVersion{}; }, descargas, false);
    version::ResultadoVersion r;
    r.ok = true;
    r.version = QStringLiteral("9.0");
    r.url = c.publicada;
    d.pintar_resultado(true, r);
    // Created anew in each iteration, so the count of one link belongs to this case alone.
    Enlaces enlaces;
    d.boton_descargar->click();
    ASSERT_EQ(enlaces.abiertos.size(), 1u);
    EXPECT_EQ(enlaces.abiertos[0], QUrl(c.abre));
  }
}

TEST(Version, UnaRespuestaSuperadaSeTira) {
  // Written by the query threads and read by the test, hence atomic.
  std::atomic<int> entradas{0};
  std::latch soltar_primera(1);
  DialogoVersion d(
      nullptr,
      [&] {
        // The number is taken once on entry and kept, so the first query still answers "respuesta
        // 1" even if it finishes after the second has raised the counter.
        const int n = ++entradas;
        if (n == 1) soltar_primera.wait();
        version::ResultadoVersion r;
        r.error = QStringLiteral("respuesta %1").arg(n);
        return r;
      },
      QString(), false);
  // Si algo falla antes de tiempo, la primera consulta se suelta igual y el hilo no queda colgado.
  struct Soltar {
    std::latch& latch;
    bool hecho = false;
    void ya() {
      // Counting a latch below zero is undefined behaviour, so exchange lets the release happen
      // once, whether it comes from ya() or from the destructor.
      if (!std::exchange(hecho, true)) latch.count_down();
    }
    ~Soltar() { ya(); }
  } soltar{soltar_primera};
  d.buscar();
  // Without this wait the second query could enter first, take number 1 and block in place of the
  // one it is meant to replace.
  ASSERT_TRUE(esperar([&] { return entradas == 1; }));
  d.buscar();  // la segunda supera a la primera, que sigue en camino
  ASSERT_TRUE(esperar([&] { return d.pintadas() == 1; }));
  EXPECT_EQ(d.estado->text(), QStringLiteral("respuesta 2"));
  soltar.ya();
  // llegadas counts the answers received and pintadas those shown. Waiting for the second arrival
  // proves that the late answer came in and was dropped, not that it is still pending.
  ASSERT_TRUE(esperar([&] { return d.llegadas() == 2; }));
  EXPECT_EQ(d.pintadas(), 1);
  EXPECT_EQ(d.estado->text(), QStringLiteral("respuesta 2"));
}

TEST(Version, CerradaDuranteUnaRespuestaLentaNoSeTocaNiSeDestruyeElHilo) {
  std::latch soltar(1);
  std::atomic<bool> consulto{false};
  // A marker for the life of the query: the function holds a copy, and the weak pointer expires
  // when the last copy of that function is gone.
  auto testigo = std::make_shared<int>(0);
  const std::weak_ptr<int> vivo = testigo;
  ServidorHttp servidor(
      [&](const ServidorHttp::Peticion&) { return catalogo(R"({"id": "bruvela", "descargaVersion": "9.9.9"})"); });
  const QString url = QString::fromStdString(servidor.url("/assets/data/sistemas.json"));
  {
    auto d = std::make_unique<DialogoVersion>(
        nullptr,
        [&, url, testigo] {
          soltar.wait();  // la respuesta tarda hasta que la ventana ya se cerró
          auto r = version::consultar_ultima_version(url);
          consulto = true;
          return r;
        },
        QString());
    // Drops the test's own reference, leaving the marker held only by copies of the query.
    testigo.reset();
    d->show();
    d->boton_cerrar->click();
    EXPECT_FALSE(d->isVisible());
    d.reset();  // la ventana se destruye con la consulta en camino
  }
  // Released only once the dialog is gone, so the request and its answer happen with no window to
  // receive them.
  soltar.count_down();
  // El hilo termina solo; cuando suelta su copia de la consulta, ya no queda nadie.
  ASSERT_TRUE(esperar([&] { return vivo.expired(); }, 15000));
  // The query sets this flag before it returns, so an expired marker with the flag up means that
  // it ran to the end and did not die halfway.
  EXPECT_TRUE(consulto);
  EXPECT_EQ(servidor.recibidas().size(), 1u);
  QCoreApplication::processEvents();  // una respuesta en la cola para una ventana muerta no hace nada
}

}  // namespace
}  // namespace bruvela
