// La barra superior: contadores, plegado, botón del turno, avisos y respaldos.

#include <gtest/gtest.h>

#include "soporte/esperar.h"
#include "soporte/qt/impresion_qt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "nucleo/database.h"
#include "nucleo/respaldos.h"
#include "nucleo/rutas.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/ventana/actualizacion_qt.h"
#include "qt_ui/ventana/avisos_qt.h"
#include "qt_ui/ventana/barra_superior_qt.h"
#include "soporte/archivos_danados.h"
#include "soporte/base_temporal.h"
#include "soporte/qt/arranque_qt.h"

using namespace bruvela;
using pruebas::BaseTemporal;

namespace {

// Builds the employee row in memory and doesn't insert it in the database. The id and usuario are
// fixed, so two calls differ just in the name and in es_admin, which is stored as 1 or 0 and not
// as a bool.
Fila empleado(const char* nombre, bool admin) {
  Fila f;
  f.poner("id", 1);
  f.poner("usuario", "ana");
  f.poner("nombre_completo", nombre);
  f.poner("es_admin", admin ? 1 : 0);
  return f;
}

// Adds one product with `cuantas` variants at stock 1 against a minimum of 5, plus one at 50
// against the same minimum. With cuantas = 3 there are four variants, T0, T1, T2 and grande, and
// three of them count as low.
void sembrar_stock_bajo(Database& db, int cuantas) {
  db.conn().ejecutar("INSERT INTO productos (nombre, precio_costo, precio_venta) VALUES ('Jabón', 10, 20)");
  // Read the id before inserting variants: it is the id of the last insert on this connection, so
  // a later read would give a variant's id and not the product's.
  auto p = db.conn().ultimo_id();
  for (int i = 0; i < cuantas; ++i)
    db.conn().ejecutar("INSERT INTO variantes (producto_id, tamano, stock, stock_minimo) VALUES (?, ?, 1, 5)",
                       {p, QStringLiteral("T%1").arg(i)});
  // Con stock de sobra: no cuenta.
  db.conn().ejecutar("INSERT INTO variantes (producto_id, tamano, stock, stock_minimo) VALUES (?, 'grande', 50, 5)",
                     {p});
}

// Orders differ just in their state, so a test that counts them depends on estado and not on dates
// or amounts.
void sembrar_orden(Database& db, const char* estado) {
  db.conn().ejecutar(
      "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, cliente, estado_pedido, fecha_entrega) "
      "VALUES ('2026-08-25 10:00:00', 100, 30, 'Apartado', 'Ana', ?, '2026-08-26 18:00')",
      {estado});
}

// Wraps a bar whose held-sales hook returns a fixed number. The bar goes on querying the database
// after it is built, so the Database must outlive this object; the tests get that by declaring
// BaseTemporal first.
struct Barra {
  explicit Barra(Database& db, int en_espera = 0) {
    BarraSuperior::Ganchos g;
    // The count is captured by value because the bar calls the hook after this constructor has
    // returned, when the parameter no longer exists.
    g.ventas_en_espera = [en_espera] { return en_espera; };
    barra = std::make_unique<BarraSuperior>(db, empleado("Ana López Pérez", true), g);
  }
  std::unique_ptr<BarraSuperior> barra;
};

}  // namespace

// Alerts add two sources: 3 low-stock variants plus 2 held sales give 5. Orders count what is not
// yet delivered: 3 Recibido, 1 En proceso and 2 Listo give 6, and the 4 Entregado are left out.
// Notes made of spaces count as blank, so just one remains.
TEST(BarraSuperior, ContadoresDeLaBarra) {
  BaseTemporal b;
  sembrar_stock_bajo(b.db(), 3);
  for (const char* e : {"Recibido", "Recibido", "En proceso", "Listo", "Listo", "Recibido", "Entregado", "Entregado",
                        "Entregado", "Entregado"})
    sembrar_orden(b.db(), e);
  b->set_notas_personalizadas({"", "  ", "Surtir"});
  Barra x(b.db(), 2);
  x.barra->actualizar_contadores();
  EXPECT_EQ(x.barra->contar_alertas(), 5);
  EXPECT_EQ(x.barra->contar_pedidos(), 6);
  EXPECT_EQ(x.barra->boton_alertas()->text(), "🔔 Alertas (5)");
  EXPECT_EQ(x.barra->boton_pedidos()->text(), "🧺 Órdenes de lavado (6)");
  EXPECT_EQ(x.barra->boton_notas()->text(), "📝 Notas (1)");
  EXPECT_EQ(x.barra->boton_promociones()->text(), "🏷 Promociones (0)");

  // With nothing written in the notes, the button drops the number altogether, unlike the
  // promotions button above, which shows (0).
  b->set_notas_personalizadas({"", " ", ""});
  x.barra->actualizar_contadores();
  EXPECT_EQ(x.barra->boton_notas()->text(), "📝 Notas");
}

// Dropping tables makes the bar's own queries fail. Each source fails separately: without
// variantes the low-stock part gives 0, but the held sale from the hook is still added, so the
// result is 1 and not 0.
TEST(BarraSuperior, UnaFallaDelAlmacenCuentaCero) {
  BaseTemporal b;
  Barra x(b.db(), 1);
  b->conn().ejecutar_guion("DROP TABLE lista_compra_detalle; DROP TABLE variantes;");
  EXPECT_EQ(x.barra->contar_alertas(), 1);  // solo las ventas en espera
  b->conn().ejecutar_guion(
      "DROP TABLE abonos; DROP TABLE devolucion_detalle; DROP TABLE devoluciones;"
      "DROP TABLE cobros_terminal; DROP TABLE cfdis; DROP TABLE venta_detalle; DROP TABLE ventas;");
  EXPECT_EQ(x.barra->contar_pedidos(), 0);
  // The refresh goes through the same broken tables, and the exception must not get out of it: a
  // counter that can't be read must not stop the bar.
  EXPECT_NO_THROW(x.barra->actualizar_contadores());
}

// The test calls pintar_turno again after opening the turno, because that call is what carries the
// state in the database over to the button's text and colour.
TEST(BarraSuperior, BotonDelTurno) {
  BaseTemporal b;
  Barra x(b.db());
  x.barra->pintar_turno();
  EXPECT_EQ(x.barra->boton_turno()->text(), "💰 Abrir turno");
  b->abrir_turno("ana", 500);
  x.barra->pintar_turno();
  EXPECT_EQ(x.barra->boton_turno()->text(), "🔒 Cerrar turno");
  EXPECT_TRUE(x.barra->boton_turno()->styleSheet().contains(PELIGRO));
}

// ajustar receives the available width and decides whether the bar folds: 300 is too narrow for
// the full texts and 5000 is more than enough. While folded, the full text moves to the tooltip,
// so nothing is lost; on unfolding, the tooltip is emptied because the button says it again.
TEST(BarraSuperior, SePliegaASusIconosYVuelve) {
  BaseTemporal b;
  sembrar_stock_bajo(b.db(), 3);
  sembrar_orden(b.db(), "Recibido");
  b->set_notas_personalizadas({"Surtir", "", ""});
  Barra x(b.db());
  x.barra->actualizar_contadores();
  x.barra->ajustar(300);
  ASSERT_TRUE(x.barra->plegada());
  EXPECT_EQ(x.barra->boton_alertas()->text(), "🔔 (3)");
  EXPECT_EQ(x.barra->boton_pedidos()->text(), "🧺 (1)");
  EXPECT_EQ(x.barra->boton_notas()->text(), "📝 (1)");
  EXPECT_EQ(x.barra->boton_cambiar_usuario()->text(), "Cambiar");
  EXPECT_EQ(x.barra->boton_alertas()->toolTip(), "🔔 Alertas (3)");
  EXPECT_EQ(x.barra->boton_cambiar_usuario()->toolTip(), "Cambiar de usuario");

  // Un refresco mientras está plegada deja los textos cortos con los números nuevos.
  sembrar_orden(b.db(), "Listo");
  x.barra->actualizar_contadores();
  EXPECT_EQ(x.barra->boton_pedidos()->text(), "🧺 (2)");
  EXPECT_EQ(x.barra->boton_pedidos()->toolTip(), "🧺 Órdenes de lavado (2)");

  x.barra->ajustar(5000);
  EXPECT_FALSE(x.barra->plegada());
  EXPECT_EQ(x.barra->boton_cambiar_usuario()->text(), "Cambiar de usuario");
  EXPECT_EQ(x.barra->boton_pedidos()->text(), "🧺 Órdenes de lavado (2)");
  EXPECT_TRUE(x.barra->boton_pedidos()->toolTip().isEmpty());
}

// The short text is the first word plus the number in parentheses, if there is one. So "🧺 Órdenes
// de lavado (12)" gives "🧺 (12)", while "Cambiar de usuario", which has no number, is left as
// "Cambiar".
TEST(BarraSuperior, TextoCorto) {
  EXPECT_EQ(texto_corto("🔔 Alertas (3)"), "🔔 (3)");
  EXPECT_EQ(texto_corto("📝 Notas"), "📝");
  EXPECT_EQ(texto_corto("Cambiar de usuario"), "Cambiar");
  EXPECT_EQ(texto_corto("🧺 Órdenes de lavado (12)"), "🧺 (12)");
}

TEST(BotonActualizacion, SeMuestraConSuTooltipYAbreLaPaginaDelSistema) {
  QString abierta;
  // The function that opens the address is passed in, so the click is recorded in `abierta` and no
  // browser is started.
  BotonActualizacion boton(nullptr, "https://fabricante.mx/sistema/bruvela", [&](const QString& u) { abierta = u; });
  EXPECT_TRUE(boton.isHidden());
  EXPECT_EQ(boton.focusPolicy(), Qt::NoFocus);
  version::ResultadoVersion d;
  d.ok = true;
  d.version = "2.3.2";
  d.url = "https://fabricante.mx/descargas/bruvela.exe";
  d.peso_mb = Json(85.5);
  boton.mostrar(d);
  EXPECT_FALSE(boton.isHidden());
  // The 2.3.1 is not among the values set in `d`: it is the installed version that the tooltip
  // reports, so this expected text has to change along with it.
  EXPECT_EQ(
      tooltip_actualizacion(d),
      "Ya salió la versión 2.3.2 (85.5 MB). Tienes la 2.3.1.\nClic para ir a la página del sistema y ver lo que trae.");
  boton.click();
  EXPECT_EQ(abierta, "https://fabricante.mx/sistema/bruvela");  // nunca la descarga directa

  // Lo que venga del catálogo se muestra como texto, no como HTML.
  d.version = "<img src=x>";
  // The size is optional, so this second call also goes through the path without megabytes.
  // Escaping matters because Qt tooltips render text that looks like HTML as rich text.
  d.peso_mb.reset();
  boton.mostrar(d);
  EXPECT_FALSE(boton.toolTip().contains("<img"));
  EXPECT_TRUE(boton.toolTip().contains("&lt;img"));
}

// The two held sales cover both ways of writing the time: 9:05 comes out with two digits as 09:05,
// and one without a date says "sin hora" but still adds to the total of 2.
TEST(Avisos, AlertasConVentasEnEspera) {
  BaseTemporal b;
  DialogoAlertas d(nullptr, b.db(), [] {
    return std::vector<std::optional<QDateTime>>{QDateTime(QDate(2026, 8, 25), QTime(9, 5)), std::nullopt};
  });
  // contains on a QStringList compares whole strings, so both sales must be in a single label,
  // separated by a line break.
  QStringList textos;
  for (auto* l : d.findChildren<QLabel*>()) textos << l->text();
  EXPECT_TRUE(textos.contains("•  09:05\n•  sin hora"));
  EXPECT_TRUE(textos.contains("⏸  Ventas en espera (2)"));
  EXPECT_TRUE(textos.contains("Sin productos con stock bajo."));
}

TEST(Avisos, NotasGuardanRecortadasYCancelarNoGuarda) {
  BaseTemporal b;
  // Starting from a saved note makes the two outcomes distinguishable: cancelling must leave
  // exactly this list.
  b->set_notas_personalizadas({"Vieja", "", ""});
  {
    DialogoNotas d(nullptr, b.db());
    auto* n2 = d.findChild<QLineEdit*>("nota_2");
    ASSERT_NE(n2, nullptr);
    n2->setText("  Surtir jabón  ");
    d.reject();
    EXPECT_FALSE(d.guardado);
  }
  EXPECT_EQ(b->get_notas_personalizadas(), QStringList({"Vieja", "", ""}));
  DialogoNotas d(nullptr, b.db());
  // Notes keep their position: emptying the first saves an empty string there, and the second does
  // not move up to take its place.
  d.findChild<QLineEdit*>("nota_1")->clear();
  d.findChild<QLineEdit*>("nota_2")->setText("  Surtir jabón  ");
  // The button is found by its visible text. If that text changes, nothing is clicked and the
  // check on `guardado` fails.
  for (auto* boton : d.findChildren<QPushButton*>())
    if (boton->text() == "Guardar") boton->click();
  EXPECT_TRUE(d.guardado);
  EXPECT_EQ(b->get_notas_personalizadas(), QStringList({"", "Surtir jabón", ""}));
}

TEST(Avisos, TarjetasDePromociones) {
  auto promo = [](const char* tipo, std::optional<QString> producto, std::optional<double> pct,
                  std::optional<QString> dias, const char* alcance, std::optional<QString> categoria) {
    // An empty optional marks a field the promotion does not use, and precio_especial is left
    // empty in these cases. The cards are computed from the row alone, so the test needs no
    // database.
    Fila f;
    f.poner("tipo", tipo);
    f.poner("nombre_producto", producto);
    f.poner("porcentaje", pct);
    f.poner("precio_especial", Valor());
    f.poner("dias_semana", dias);
    f.poner("alcance", alcance);
    f.poner("alcance_categoria", categoria);
    return f;
  };
  // Days are numbered from Monday as 0, so "0,2" reads as Monday and Wednesday. The percentage is
  // also returned as a number in `cuenta`; the 2x1 below has none and gives 0.
  auto dia = tarjeta_de_promocion(
      promo("PORCENTAJE_DIA", std::nullopt, 15, QString("0,2"), "CATEGORIA", QString("Detergentes")));
  EXPECT_EQ(dia.cuenta, 15);
  EXPECT_EQ(dia.titulo, "Descuento del día");
  EXPECT_TRUE(dia.detalle.startsWith("Lunes y miércoles — 15% en ")) << dia.detalle.toStdString();
  EXPECT_TRUE(dia.detalle.endsWith(Database::texto_alcance_promocion_dia("CATEGORIA", QString("Detergentes"))));

  auto dos =
      tarjeta_de_promocion(promo("2X1", QString("Suavizante"), std::nullopt, std::nullopt, "TODOS", std::nullopt));
  EXPECT_EQ(dos.titulo, "Suavizante");
  EXPECT_EQ(dos.cuenta, 0);
  EXPECT_EQ(dos.detalle, "2x1");

  // Without a product, the title is taken from the scope text with its first letter in upper case,
  // and the detail gets a prefix before 3x2.
  auto tres = tarjeta_de_promocion(promo("3X2", std::nullopt, std::nullopt, std::nullopt, "TODOS", std::nullopt));
  QString alcance = Database::texto_alcance_promocion_dia("TODOS", std::nullopt);
  EXPECT_EQ(tres.titulo, alcance.left(1).toUpper() + alcance.mid(1));
  EXPECT_TRUE(tres.detalle.endsWith(" — 3x2"));
}

TEST(Avisos, TurnoAbiertoCuatroSalidas) {
  {
    DialogoTurnoAbierto d(nullptr);
    d.reject();
    EXPECT_FALSE(d.eleccion.has_value());
  }
  struct Caso {
    const char* boton;
    std::optional<QString> eleccion;
  };
  const Caso casos[] = {{"Cambiar y hacer corte de caja", QString("corte")},
                        {"Solo hacer corte de caja", QString("solo_corte")},
                        {"Solo cambiar de usuario", QString("cambiar")},
                        {"Cancelar", std::nullopt}};
  for (const auto& c : casos) {
    // A new dialog for each button, because a click closes it and leaves its choice and result
    // set. Cancel must match closing the dialog: no choice and Rejected.
    DialogoTurnoAbierto d(nullptr);
    for (auto* b : d.findChildren<QPushButton*>())
      if (b->text() == c.boton) b->click();
    EXPECT_EQ(d.eleccion, c.eleccion) << c.boton;
    EXPECT_EQ(d.result(), c.eleccion ? QDialog::Accepted : QDialog::Rejected);
  }
}

TEST(Respaldos, UnAvisoAbiertoNoAbreOtro) {
  BaseTemporal b;
  // Una carpeta base que es un archivo: el respaldo no puede crear su carpeta.
  QString archivo = b.carpeta() + "/no_es_carpeta";
  QFile f(archivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  rutas::establecer_base(archivo);
  int avisos = 0;
  // The callback needs the object that is being constructed with it, so it goes through this
  // pointer, which must be set before the first correr.
  RespaldoPeriodico* yo = nullptr;
  RespaldoPeriodico r(b.db(), [&](const QString& titulo, const QString& texto, QWidget*) {
    ++avisos;
    EXPECT_EQ(titulo, "Error al respaldar");
    EXPECT_TRUE(texto.startsWith("No se pudo generar el respaldo automático periódico:\n"));
    // This nested call must return without another notice. If it started a new attempt, that would
    // fail too and `avisos` would go past 1.
    yo->correr(nullptr);  // el siguiente tic llega mientras el aviso sigue abierto
  });
  yo = &r;
  r.correr(nullptr);
  QTRY_COMPARE(avisos, 1);  // copia en otro hilo; el aviso llega a la interfaz
  QTRY_VERIFY(!r.ocupado());
  r.correr(nullptr);  // cerrado el aviso, el siguiente tic vuelve a intentar
  QTRY_COMPARE(avisos, 2);
  QTRY_VERIFY(!r.ocupado());
  rutas::establecer_base(b.carpeta());
  {
    Silenciar s;
    r.correr(nullptr);
    // The single file counted further down proves that this second call was dropped and not
    // queued.
    r.correr(nullptr);  // mientras copia, otro tic no empieza otra copia
    QTRY_VERIFY(!r.ocupado());
    EXPECT_TRUE(s.mensajes().empty());
  }
  EXPECT_EQ(avisos, 2);
  EXPECT_EQ(QDir(rutas::RESPALDOS_DIR()).entryList(QDir::Files).size(), 1);
  // La copia es una base completa, hecha por una conexión propia.
  Conexion copia(respaldos::respaldos_ordenados().last());
  EXPECT_EQ(copia.escalar("PRAGMA integrity_check").texto(), QStringLiteral("ok"));
  EXPECT_GT(copia.escalar("SELECT COUNT(*) FROM servicios").entero(), 0);
}

TEST(Respaldos, UnaBaseDanadaSeAvisaUnaVezYNoCadaTic) {
  BaseTemporal b;
  rutas::establecer_base(b.carpeta());
  // The database is closed before its file is altered and reopened afterwards, so the damage is
  // read from disk and not hidden by pages the connection had in memory.
  b->close();
  pruebas::llenar_auditoria(b.ruta());
  pruebas::danar_ultima_pagina(b.ruta());
  b.reabrir();
  QStringList avisos;
  RespaldoPeriodico r(b.db(), [&](const QString&, const QString& texto, QWidget*) { avisos << texto; });
  // La copia corre en otro hilo: cada tic espera a que termine la anterior.
  for (int tic = 0; tic < 3; ++tic) {
    r.correr(nullptr);
    ASSERT_TRUE(pruebas::esperar([&] { return !r.ocupado(); }));
  }
  ASSERT_EQ(avisos.size(), 1);
  EXPECT_TRUE(avisos[0].contains("La copia salió dañada")) << avisos[0].toStdString();
  // Hidden files are listed too, so a half-made copy left under a hidden name would also fail the
  // test.
  EXPECT_TRUE(QDir(rutas::RESPALDOS_DIR()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(Respaldos, AlSalirAvisaYRespalda) {
  BaseTemporal b;
  rutas::establecer_base(b.carpeta());
  Silenciar s;
  // Unlike the periodic backup, this one is finished when the call returns, so the file is counted
  // without waiting.
  respaldo_al_salir(b.db(), nullptr);
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].titulo, "Cerrando el sistema");
  EXPECT_EQ(QDir(rutas::RESPALDOS_DIR()).entryList(QDir::Files).size(), 1);
}

TEST(BarraSuperior, CapturaDesplegadaYPlegada) {
  BaseTemporal b;
  sembrar_stock_bajo(b.db(), 2);
  sembrar_orden(b.db(), "Recibido");
  b->set_config("nombre_farmacia", "Lavandería La Espuma");
  b->set_notas_personalizadas({"Surtir", "", ""});
  QWidget ventana;
  ventana.setStyleSheet(hoja(false));
  auto* l = new QVBoxLayout(&ventana);
  l->setContentsMargins(0, 0, 0, 0);
  BarraSuperior::Ganchos g;
  g.ventas_en_espera = [] { return 1; };
  // Created without a parent: addWidget hands it to `ventana`, which deletes it. As `ventana` is
  // declared after the database, the bar goes first.
  auto* barra = new BarraSuperior(b.db(), empleado("Ana López Pérez", true), g);
  l->addWidget(barra);
  barra->actualizar_contadores();
  version::ResultadoVersion d;
  d.ok = true;
  d.version = "2.4.0";
  barra->boton_actualizacion()->mostrar(d);
  // Con el aviso de versión nueva, el nombre y quien entró enteros piden más de 1900 px.
  ventana.resize(2200, barra->sizeHint().height());
  barra->ajustar(2200);
  EXPECT_FALSE(barra->plegada());
  ventana.show();
  QApplication::processEvents();
  QImage abierta = ventana.grab().toImage();
  // Fold before narrowing the window: the minimum width of the unfolded bar could keep the window
  // from reaching 900.
  barra->ajustar(900);
  QApplication::processEvents();
  // Forces the layout to recompute its minimum size now, so that the resize below is not held back
  // by the old one.
  ventana.layout()->activate();
  ventana.resize(900, barra->sizeHint().height());
  QApplication::processEvents();
  QImage plegada = ventana.grab().toImage();
  EXPECT_TRUE(barra->plegada());
  // QImage::save does not create folders, so the path has to exist beforehand.
  QDir().mkpath(pruebas::carpeta_de_capturas());
  EXPECT_TRUE(abierta.save(pruebas::carpeta_de_capturas() + "/barra_superior.png"));
  EXPECT_TRUE(plegada.save(pruebas::carpeta_de_capturas() + "/barra_superior_plegada.png"));
}
