// Deja en la carpeta de capturas imágenes de una pantalla de tabla y de una pregunta que destruye,
// en claro y en oscuro, para que una persona las mire. Lo medible se revisa aquí.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>

#include "nucleo/numeros.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/tablas_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/arranque_qt.h"

using namespace bruvela;

namespace {

// A client with no delivery passes nullopt, which the Entrega column later tells apart from a
// text.
Fila cliente(int id, const char* nombre, const char* telefono, double saldo, std::optional<QString> entrega) {
  Fila f;
  f.poner("id", id);
  f.poner("nombre", nombre);
  f.poner("telefono", telefono);
  f.poner("saldo", saldo);
  f.poner("entrega", entrega);
  return f;
}

// Table page with five fixed rows, so the captures do not depend on what the database holds. The
// rows mix zero and positive balances, and deliveries with and without a value, to bring out both
// outcomes of the colour and dash rules.
class PaginaDeMuestra : public PantallaTabla {
 public:
  // construir() runs here, once the base is complete: a virtual call made from the base
  // constructor would not reach the overrides of this class.
  PaginaDeMuestra(Database& db, bool oscuro) : PantallaTabla(db, {}, oscuro) { construir(); }

 protected:
  QString titulo() const override { return QStringLiteral("👥  Clientes"); }
  QString ayuda_busqueda() const override { return QStringLiteral("Nombre o teléfono"); }
  std::vector<Columna> columnas() override {
    return {
        Columna{.etiqueta = "Nombre", .dibujar = [](const Fila& f) { return f.texto("nombre"); }, .ancho = 260},
        Columna{.etiqueta = QStringLiteral("Teléfono"), .dibujar = [](const Fila& f) { return f.texto("telefono"); }},
        Columna{.etiqueta = "Saldo",
                .dibujar = [](const Fila& f) { return formato_moneda(f.real("saldo")); },
                .ancho = 110,
                .ordenar = [](const Fila& f) { return ClaveOrden(f.real("saldo")); },
                .centrada = true,
                .color = [](const Fila& f) -> std::optional<QString> {
                  // A balance above zero is painted red: 150.5, 1250 and 80 are, while the two
                  // zero balances return nullopt and name no colour of their own.
                  if (f.real("saldo") > 0) return PELIGRO;
                  return std::nullopt;
                }},
        Columna{.etiqueta = "Entrega",
                .dibujar = [](const Fila& f) { return f.texto_opt("entrega").value_or(QStringLiteral("—")); },
                .ancho = 150,
                .ordenar =
                    [](const Fila& f) {
                      // The null flag goes first in the tuple, so it decides before the text does:
                      // in ascending order Carla, Ana and Elena come by delivery, then Bruno and
                      // Daniel, who have none. Year-first texts sort in time order without being
                      // parsed.
                      return ClaveOrden::tupla({f.es_nulo("entrega"), ClaveOrden(f.texto_opt("entrega"))});
                    }},
    };
  }
  std::vector<Fila> buscar(const QString&) override {
    return {cliente(1, "Ana López Ruiz", "55 1234 5678", 0, "2026-08-26 18:00"),
            cliente(2, "Bruno Díaz Peña", "55 8765 4321", 150.5, std::nullopt),
            cliente(3, "Carla Méndez Soto", "33 2222 1111", 1250, "2026-08-25 12:30"),
            cliente(4, "Daniel Ortega Vidal", "81 9999 0000", 0, std::nullopt),
            cliente(5, "Elena Fuentes Mora", "55 3030 4040", 80, "2026-08-27 09:00")};
  }
  void poner_botones(QHBoxLayout* barra) override {
    barra->addWidget(boton(QStringLiteral("＋ Nuevo"), EXITO));
    barra->addWidget(boton(QStringLiteral("✏ Editar"), PRIMARIO()));
    barra->addWidget(boton(QStringLiteral("🗑 Eliminar"), PELIGRO));
  }
  QString texto_pie(const std::vector<Fila>& filas) override { return QStringLiteral("%1 clientes").arg(filas.size()); }
};

// Counts exact matches, ignoring alpha. Pixels blended by antialiasing at the edges of letters and
// corners do not count, so callers compare with a loose minimum and not with an exact figure.
int pixeles_de(const QImage& img, const QColor& c) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixelColor(x, y).rgb() == c.rgb()) ++n;
  return n;
}

// A failed save is reported without stopping the test, and the path is returned all the same; the
// caller then stops at its own check that the image could be loaded.
QString guardar(QWidget& w, const QString& nombre) {
  const QString ruta = QDir(pruebas::carpeta_de_capturas()).filePath(nombre);
  EXPECT_TRUE(w.grab().save(ruta)) << ruta.toStdString();
  return ruta;
}

TEST(Capturas, PantallaDeTablaEnClaroYOscuro) {
  pruebas::BaseTemporal base;
  for (bool oscuro : {false, true}) {
    PaginaDeMuestra p(base.db(), oscuro);
    p.resize(900, 420);
    p.show();
    p.tabla->selectRow(1);
    // Lets pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    const QString ruta = guardar(p, oscuro ? "tabla_oscuro.png" : "tabla_claro.png");
    // The saved file is read back, so the checks cover the very image a person will look at.
    QImage img(ruta);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(900, 420) * img.devicePixelRatio());
    EXPECT_GT(pixeles_de(img, QColor(PRIMARIO())), 1000);  // banda del encabezado y fila elegida
    EXPECT_GT(pixeles_de(img, QColor(oscuro ? O_FONDO : FONDO)), 1000);
  }
}

TEST(Capturas, PreguntaQueDestruyeEnClaroYOscuro) {
  for (bool oscuro : {false, true}) {
    QWidget padre;
    // The box takes its sheet from its parent, so the theme has to be set here before armar_caja
    // is called.
    padre.setStyleSheet(hoja(oscuro));
    auto caja = armar_caja(TIPO_PREGUNTA, QStringLiteral("Eliminar cliente"),
                           QStringLiteral("¿Eliminar PARA SIEMPRE a 'Bruno Díaz Peña' (55 8765 4321)?\n"
                                          "Su historial de ventas se conserva."),
                           &padre, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // show() returns at once, whereas exec() would block in a modal loop and the capture below
    // would not be reached.
    caja->show();
    QApplication::processEvents();
    const QString ruta = guardar(*caja, oscuro ? "pregunta_oscuro.png" : "pregunta_claro.png");
    caja->hide();
    QImage img(ruta);
    ASSERT_FALSE(img.isNull());
    // "Sí" en rojo y "No" en verde.
    EXPECT_GT(pixeles_de(img, QColor(PELIGRO)), 200);
    EXPECT_GT(pixeles_de(img, QColor(EXITO)), 200);
    auto* boton_si = caja->button(QMessageBox::Yes);
    auto* boton_no = caja->button(QMessageBox::No);
    // The picture is of the whole box, so each button's corner is mapped to the box's coordinates;
    // its own position is relative to its direct parent.
    const QRect si(boton_si->mapTo(caja.get(), QPoint(0, 0)), boton_si->size());
    const QRect no(boton_no->mapTo(caja.get(), QPoint(0, 0)), boton_no->size());
    const qreal r = img.devicePixelRatio();
    // Samples the middle column three pixels below the top edge, inside the border but above the
    // caption, where the plain background shows.
    EXPECT_EQ(img.pixelColor(int(si.center().x() * r), int(si.top() * r + 3)).rgb(), QColor(PELIGRO).rgb());
    EXPECT_EQ(img.pixelColor(int(no.center().x() * r), int(no.top() * r + 3)).rgb(), QColor(EXITO).rgb());
  }
}

}  // namespace
