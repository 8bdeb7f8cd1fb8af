// Deja en la carpeta de capturas las páginas del menú Ver (compatibilidad, dos consejos, un
// lineamiento y quiénes somos) y sus diálogos, para que una persona los mire.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/reportes/archivo_reporte_qt.h"
#include "qt_ui/reportes/reporte_salida_qt.h"
#include "qt_ui/ver/contacto_qt.h"
#include "qt_ui/ver/paginado_qt.h"
#include "qt_ui/ver/paginas_ver_qt.h"
#include "qt_ui/ver/version_qt.h"
#include "reportes/compatibilidad.h"
#include "reportes/contenido_ver.h"
#include "reportes/paginas_ver.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/arranque_qt.h"
#include "soporte/qt/recortes_qt.h"

namespace bruvela {
namespace {

const QString NEGOCIO = QStringLiteral("Lavandería La Burbuja");

// A failed save marks the test as failed and prints the path, yet the remaining pictures are still
// written.
void guardar(const QImage& img, const char* nombre) {
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(QString::fromLatin1(nombre));
  EXPECT_TRUE(img.save(ruta)) << ruta.toStdString();
}

// Shows the window and runs the pending events first, because sizes and label positions settle
// only after the layout pass. The checks are EXPECTs, so a window that breaks one is still
// captured for viewing.
void guardar(QWidget& w, const char* nombre) {
  w.show();
  QApplication::processEvents();
  EXPECT_TRUE(pruebas::etiquetas_recortadas(w).isEmpty()) << pruebas::etiquetas_recortadas(w).join(" | ").toStdString();
  // Cabe en una pantalla de 1366 × 768 (sin la barra de tareas).
  EXPECT_LE(w.width(), 1366);
  // 728 is 768 minus 40 pixels for the taskbar.
  EXPECT_LE(w.height(), 728);
  guardar(w.grab().toImage(), nombre);
}

TEST(CapturaVer, Paginas) {
  // Fixed inputs instead of a reading of this machine, so the grade shown does not depend on where
  // the test runs.
  const Diagnostico d = calificar_equipo({19045, 8, 0.5}, {1366, 768, 125});
  guardar(generar_compatibilidad_imagen(NEGOCIO, d), "ver_compatibilidad.png");
  // Indexes start at 0 and the printed number at 1: index 11 is drawn as 12 of 32.
  for (int i : {0, 11}) {
    const Tarjeta& t = CONSEJOS_SISTEMA()[static_cast<std::size_t>(i)];
    guardar(generar_consejo_imagen(NEGOCIO, i + 1, 32, t.titulo, t.texto, t.icono),
            i == 0 ? "ver_consejo_1.png" : "ver_consejo_12.png");
  }
  const Tarjeta& l = LINEAMIENTOS_SISTEMA()[5];
  guardar(generar_consejo_imagen(NEGOCIO, 6, 6, l.titulo, l.texto, l.icono, QStringLiteral("Lineamientos"),
                                 QStringLiteral("Lineamiento")),
          "ver_lineamiento_6.png");
  guardar(generar_nosotros_imagen(NOSOTROS(), NEGOCIO, QStringLiteral("/no/hay/logo.png")), "ver_nosotros.png");
  // Todos los íconos juntos, uno por disco.
  QImage hoja_iconos(13 * 100, 100, QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so it needs a background before anything is drawn.
  hoja_iconos.fill(Qt::white);
  QPainter p(&hoja_iconos);
  // Each disc has a cell of 100 pixels: centres run from 50 to 1250 in a sheet 1300 wide, and
  // radius 46 leaves 4 pixels on either side.
  for (int i = 0; i < 13; ++i) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xea, 0xf1, 0xfb));
    p.drawEllipse(QPointF(50 + 100 * i, 50), 46, 46);
    dibujar_icono(p, ICONOS_CONSEJOS()[i], 50 + 100 * i, 50, 46 * 0.55, QColor(0x15, 0x65, 0xc0));
  }
  p.end();
  guardar(hoja_iconos, "ver_iconos.png");
}

TEST(CapturaVer, Dialogos) {
  pruebas::BaseTemporal base;
  base->set_config(CLAVE_NOMBRE_NEGOCIO, NEGOCIO);
  base->set_config(CLAVE_SITIO_FABRICANTE, QStringLiteral("https://quorvex.example"));
  base->set_config(CLAVE_CORREO_FABRICANTE, QStringLiteral("contacto@quorvex.example"));
  QWidget madre;
  madre.setStyleSheet(hoja(false));
  {
    auto d = abrir_consejos(&madre, base.db());
    for (int i = 0; i < 11; ++i) d->siguiente();
    guardar(*d, "ver_dialogo_consejos.png");
  }
  {
    auto d = abrir_lineamientos(&madre, base.db());
    // Going back from the first card wraps to the last one, the sixth.
    d->anterior();
    guardar(*d, "ver_dialogo_lineamientos.png");
  }
  {
    DialogoContacto d(&madre, base.db());
    // The mail button opens a link as well as copying the address, so links go nowhere during the
    // click. The click is needed for the notice it leaves in the picture.
    const AbridorDeEnlaces antes = poner_abridor_de_enlaces([](const QUrl&) {});
    d.boton_correo->click();
    poner_abridor_de_enlaces(antes);
    guardar(d, "ver_dialogo_contacto.png");
  }
  {
    auto d = abrir_compatibilidad(&madre, base.db());
    guardar(*d, "ver_dialogo_compatibilidad.png");
  }
  {
    auto d = abrir_nosotros(&madre, base.db());
    guardar(*d, "ver_dialogo_nosotros.png");
  }
  {
    // With false the window starts no query by itself; the result painted below is made by hand,
    // with no network.
    DialogoVersion d(
        &madre, [] { return version::ResultadoVersion{}; }, QString(), false);
    version::ResultadoVersion r;
    r.ok = true;
    r.version = QStringLiteral("2.4.0");
    r.peso_mb = Json(92.5);
    d.pintar_resultado(true, r);
    guardar(d, "ver_dialogo_version.png");
  }
}

}  // namespace
}  // namespace bruvela
