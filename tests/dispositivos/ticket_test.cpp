/*
 * Checks the ticket from its text down to its pixels. Many tests build a sale as a Fila, pass it
 * with a configuration to disenar_ticket and compare the resulting lines of text; others read the
 * boxes and fonts of the strokes, or render with generar_ticket_imagen and look for dark pixels.
 * venta_mostrador and renglones_muestra are the common starting point, and a test changes just the
 * fields its case is about. The font folders are shared by the whole process, so the test that
 * replaces them resets them before it ends.
 */
#include "dispositivos/ticket.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include "dispositivos/fuentes_ticket.h"
#include "nucleo/database.h"
#include "nucleo/limites.h"

namespace bruvela {
namespace {

// Field names are read as UTF-8. A field left out of the list stays absent from the Fila, which is
// not the same input as a field holding an empty Valor(), and the tests use both.
Fila fila(std::initializer_list<std::pair<const char*, Valor>> campos) {
  Fila f;
  for (const auto& [c, v] : campos) f.poner(QString::fromUtf8(c), v);
  return f;
}

// The amounts agree with each other: 600 received for a total of 550 leaves 50 of change. Discount
// and balance are zero, so this sale prints neither a discount line nor a pending balance until a
// test sets them.
Fila venta_mostrador() {
  return fila({{"id", 42},
               {"fecha", "2026-08-30 12:34:56"},
               {"total", 550.0},
               {"metodo_pago", "Efectivo"},
               {"recibido", 600.0},
               {"cambio", 50.0},
               {"cliente", "Cliente Mostrador"},
               {"empleado_usuario", "mostrador"},
               {"empleado_nombre_completo", "Ana María López"},
               {"descuento_porcentaje", 0},
               {"descuento_monto", 0.0},
               {"saldo_pendiente", 0.0}});
}

// The second line has a null variant, so its name must print without parentheses. Its subtotal is
// deliberately not 2.7 × 1234.50: seeing 130.00 on the ticket shows that the stored subtotal is
// printed and not worked out again.
std::vector<Fila> renglones_muestra() {
  return {fila({{"nombre_producto", "Jabon"},
                {"variante_desc", "Grande"},
                {"cantidad", 1},
                {"precio_unitario", 420.0},
                {"subtotal", 420.0}}),
          fila({{"nombre_producto", "Lavado"},
                {"variante_desc", Valor()},
                {"cantidad", 2.7},
                {"precio_unitario", 1234.5},
                {"subtotal", 130.0}})};
}

// Starts from the default configuration and overwrites one key per change, so a test names just
// what it varies. A key the defaults lack is added.
Json config(std::initializer_list<std::pair<const char*, Json>> cambios = {}) {
  Json c = TICKET_CONFIG_DEFAULT();
  for (const auto& [k, v] : cambios) c[k] = v;
  return c;
}

// Renglones del ticket desde "Ticket No" (el nombre del negocio va antes).
QStringList renglones(const Fila& venta, const std::vector<Fila>& detalle = renglones_muestra(),
                      const Json& cfg = config()) {
  return disenar_ticket(QStringLiteral("Lavandería Bruvela"), venta, detalle, cfg).renglones();
}

// Returns the index of the first line with that beginning, or -1. Callers use -1 to state that a
// line must not be printed, and must rule it out before using the result as an index.
int renglon_de(const QStringList& r, const QString& inicio) {
  for (int i = 0; i < r.size(); ++i)
    if (r[i].startsWith(inicio)) return i;
  return -1;
}

// Looks at rows y0 up to but not including y1, clipped to the image, so a range outside it counts
// as having no ink. Gray 200 or lighter is ignored, which leaves out the faint edges of smoothed
// letters.
bool hay_tinta(const QImage& img, int y0, int y1) {
  for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 200) return true;
  return false;
}

TEST(Ticket, VentaDeMostradorEnOrden) {
  // One extra line per position: "arriba" must land after the employee and before the products,
  // "final" below the closing lines.
  Json cfg = config({{"campos_extra", Json::array({{{"texto", "RFC: XAXX010101000"}, {"posicion", "arriba"}},
                                                   {{"texto", "Síguenos en redes"}, {"posicion", "final"}}})}});
  QStringList r = renglones(venta_mostrador(), renglones_muestra(), cfg);
  // Columns of one printed line come out joined by " | ". The number 42 is padded to six digits,
  // 1234.5 gains a thousands comma and two decimals, and the quantities 1 and 2.7 keep no trailing
  // zeros.
  QStringList esperado{
      QStringLiteral("Lavandería Bruvela"),
      QStringLiteral("Ticket No: 000042"),
      QStringLiteral("Fecha: 2026-08-30 12:34:56"),
      QStringLiteral("Cliente: Cliente Mostrador"),
      QStringLiteral("Atendido por: Ana María López"),
      QStringLiteral("RFC: XAXX010101000"),
      QStringLiteral("Producto | Cant | P.Unit | Subt."),
      QStringLiteral("Jabon (Grande) | 1 | 420.00 | 420.00"),
      QStringLiteral("Lavado | 2.7 | 1,234.50 | 130.00"),
      QStringLiteral("TOTAL: 550.00"),
      QStringLiteral("Pago: Efectivo"),
      QStringLiteral("Recibido: | 600.00"),
      QStringLiteral("Cambio: | 50.00"),
      QStringLiteral("¡Gracias por su compra!"),
      QStringLiteral("Conserve su ticket"),
      QStringLiteral("Síguenos en redes"),
  };
  EXPECT_EQ(r, esperado);
}

TEST(Ticket, CamposQueFaltanCuentanComoVacios) {
  // La venta de muestra de los ajustes no trae empleado completo, descuento ni saldo.
  Fila venta = fila({{"id", 1}, {"fecha", "2026-08-30 12:34:56"}, {"total", 550.0}, {"empleado_usuario", "mostrador"}});
  QStringList r = renglones(venta);
  EXPECT_EQ(renglon_de(r, QStringLiteral("Cliente:")), -1);
  // Without the full name, the user name takes its place.
  EXPECT_NE(renglon_de(r, QStringLiteral("Atendido por: mostrador")), -1);
  EXPECT_EQ(renglon_de(r, QStringLiteral("Pago:")), -1);
  EXPECT_EQ(renglon_de(r, QStringLiteral("Recibido:")), -1);
  // Index 1 is the ticket number because the business name comes first. A missing id counts as 0
  // and is padded to 000000.
  EXPECT_EQ(renglones(fila({})).at(1), QStringLiteral("Ticket No: 000000"));
}

TEST(Ticket, PieSegunDescuentoYSaldo) {
  struct Caso {
    double descuento_monto;
    int pct;
    double saldo;
    QStringList aparecen;
    QStringList no_aparecen;
  };
  // The sign and the percentage choose the line: a negative amount is a rounding and prints
  // without its sign, a positive one is a saving, labelled with its percentage or as a promotion
  // when that is 0. Amounts under half a cent print nothing, even with a percentage set, as in the
  // 1e-12 case. A pending balance of 150 takes the place of the change, while 0.004 does not.
  const Caso casos[] = {
      {-0.40, 0, 0, {QStringLiteral("Redondeo: | 0.40")}, {QStringLiteral("Ahorraste")}},
      {55.0, 10, 0, {QStringLiteral("Ahorraste (10%): | 55.00")}, {QStringLiteral("Redondeo")}},
      {12.5, 0, 0, {QStringLiteral("Ahorraste (promoción): | 12.50")}, {}},
      {0.0, 0, 0, {}, {QStringLiteral("Redondeo"), QStringLiteral("Ahorraste")}},
      // Un residuo de la resta en binario no es un redondeo ni un ahorro.
      {-0.004, 0, 0, {}, {QStringLiteral("Redondeo"), QStringLiteral("Ahorraste")}},
      {1e-12, 5, 0, {}, {QStringLiteral("Redondeo"), QStringLiteral("Ahorraste")}},
      {0, 0, 0.004, {QStringLiteral("Cambio: | 50.00")}, {QStringLiteral("Saldo pendiente")}},
      {0, 0, 150.0, {QStringLiteral("Saldo pendiente: | 150.00")}, {QStringLiteral("Cambio")}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.descuento_monto << " / " << c.pct << " / " << c.saldo);
    // A fresh sale per case, so no field set by the previous one carries over.
    Fila v = venta_mostrador();
    v.poner(QStringLiteral("descuento_monto"), c.descuento_monto);
    v.poner(QStringLiteral("descuento_porcentaje"), c.pct);
    v.poner(QStringLiteral("saldo_pendiente"), c.saldo);
    QStringList r = renglones(v);
    for (const QString& s : c.aparecen) EXPECT_NE(renglon_de(r, s), -1) << s.toStdString();
    for (const QString& s : c.no_aparecen) EXPECT_EQ(renglon_de(r, s), -1) << s.toStdString();
  }
}

TEST(Ticket, TalonDeOrdenDeLavado) {
  struct Caso {
    QString entrega;
    QString estado;
    bool hora;
    QString cierre;
  };
  // The state picks the closing line: an order not yet delivered asks the customer to bring the
  // slip, a delivered one just to keep the ticket. A delivery date without a time must leave out
  // the time line.
  const Caso casos[] = {
      {QStringLiteral("2026-08-25 18:00"), QStringLiteral("Recibido"), true,
       QStringLiteral("Presente este talón para recoger")},
      {QStringLiteral("2026-08-25 18:00"), QStringLiteral("Entregado"), true, QStringLiteral("Conserve su ticket")},
      {QStringLiteral("2026-08-25"), QStringLiteral("Listo"), false,
       QStringLiteral("Presente este talón para recoger")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.entrega.toStdString() + " " + c.estado.toStdString());
    Fila v = venta_mostrador();
    // The stored payment method "Apartado" is printed as "Orden de lavado", which the search for
    // the payment line relies on.
    v.poner(QStringLiteral("metodo_pago"), QStringLiteral("Apartado"));
    v.poner(QStringLiteral("recibido"), 100.0);
    v.poner(QStringLiteral("saldo_pendiente"), 450.0);
    v.poner(QStringLiteral("fecha_entrega"), c.entrega);
    v.poner(QStringLiteral("estado_pedido"), c.estado);
    v.poner(QStringLiteral("instrucciones"),
            QStringLiteral("Sin suavizante, la camisa blanca aparte y doblar todo con cuidado por favor"));
    QStringList r = renglones(v);
    int pago = renglon_de(r, QStringLiteral("Pago: Orden de lavado"));
    int saldo = renglon_de(r, QStringLiteral("Saldo pendiente: | 450.00"));
    int entrega = renglon_de(r, QStringLiteral(" "));  // "ENTREGA" va centrado con blancos
    ASSERT_NE(pago, -1);
    // Besides checking the order, this stops the test when the heading is missing: entrega would
    // be -1, which is never greater than saldo, and the indexing below would go out of range.
    ASSERT_GT(entrega, saldo);
    EXPECT_EQ(r[entrega].trimmed(), QStringLiteral("ENTREGA"));
    EXPECT_EQ(r[entrega + 1], QStringLiteral("Recoger el martes 25 de agosto"));
    EXPECT_EQ(renglon_de(r, QStringLiteral("a partir de las 18:00")) != -1, c.hora);
    int nota = renglon_de(r, QStringLiteral("Nota:"));
    ASSERT_NE(nota, -1);
    EXPECT_TRUE(r[nota + 1].startsWith(QStringLiteral("  Sin suavizante")));
    EXPECT_TRUE(r[nota + 2].startsWith(QStringLiteral("  ")));  // la nota se partió en varios renglones
    EXPECT_EQ(r.last(), c.cierre);
    EXPECT_EQ(r[r.size() - 2], QStringLiteral("¡Gracias por su compra!"));
  }
}

TEST(Ticket, LineasDeEntrega) {
  Fila v = fila({{"fecha_entrega", "2026-08-25 18:00"},
                 {"instrucciones", "  uno dos   tres cuatro cinco seis siete ocho nueve diez once doce trece  "}});
  QStringList r = lineas_de_entrega(v, 24);
  // With a width of 24, the 7 letters of ENTREGA leave 17 blanks, 8 on the left and 9 on the
  // right. The note wraps at 22, the width less its two-blank indent: "uno dos tres cuatro" takes
  // 19, and adding " cinco" would make 25. Runs of blanks inside the note shrink to one.
  QStringList esperado{QString(),
                       QStringLiteral("        ENTREGA         "),  // el blanco impar a la derecha
                       QStringLiteral("Recoger el martes 25 de agosto"),
                       QStringLiteral("a partir de las 18:00"),
                       QStringLiteral("Nota:"),
                       QStringLiteral("  uno dos tres cuatro"),
                       QStringLiteral("  cinco seis siete ocho"),
                       QStringLiteral("  nueve diez once doce"),
                       QStringLiteral("  trece")};
  EXPECT_EQ(r, esperado);
  // The first five entries are the blank line, the heading, the date, the time and "Nota:", so the
  // wrapped text starts at index 5. The indent is taken off before measuring.
  for (const QString& l : r.mid(5)) EXPECT_LE(l.size() - 2, 22);

  // Una palabra más larga que el ancho queda entera en su renglón.
  v.poner(QStringLiteral("instrucciones"), QStringLiteral("a supercalifragilisticoespialidoso b"));
  EXPECT_EQ(lineas_de_entrega(v, 24).mid(5),
            (QStringList{QStringLiteral("  a"), QStringLiteral("  supercalifragilisticoespialidoso"),
                         QStringLiteral("  b")}));

  // No delivery date, whether null or absent, means no slip at all, not even its heading.
  EXPECT_TRUE(lineas_de_entrega(fila({{"fecha_entrega", Valor()}})).isEmpty());
  EXPECT_TRUE(lineas_de_entrega(fila({})).isEmpty());
  // Text that is not a date is printed as it came instead of being dropped.
  EXPECT_EQ(lineas_de_entrega(fila({{"fecha_entrega", "pronto"}})).at(2), QStringLiteral("Recoger el pronto"));
  // A note made of blanks counts as no note, which leaves three entries: the blank line, the
  // heading and the date.
  EXPECT_EQ(lineas_de_entrega(fila({{"fecha_entrega", "2026-08-25"}, {"instrucciones", "   "}})).size(), 3);
}

TEST(Ticket, YaSeEntrego) {
  // A null, empty or absent state counts as not delivered, so sales without a state can be passed
  // in as they are.
  EXPECT_TRUE(ya_se_entrego(fila({{"estado_pedido", "Entregado"}})));
  EXPECT_FALSE(ya_se_entrego(fila({{"estado_pedido", "Listo"}})));
  EXPECT_FALSE(ya_se_entrego(fila({{"estado_pedido", ""}})));
  EXPECT_FALSE(ya_se_entrego(fila({{"estado_pedido", Valor()}})));
  EXPECT_FALSE(ya_se_entrego(fila({})));
}

TEST(Ticket, CamposExtraActivos) {
  Json campos = Json::array({
      {{"texto", "  Arriba  "}, {"posicion", "arriba"}},
      {{"texto", "Al final"}, {"posicion", "final"}},
      {{"etiqueta", "Tel"}, {"valor", "555 1234"}, {"posicion", "arriba"}},
      {{"etiqueta", ""}, {"valor", "Solo valor"}},
      {{"etiqueta", "Sin valor"}, {"valor", ""}},
      {{"texto", "   "}},
      {{"texto", "Otra posición"}, {"posicion", "Arriba"}},
      "no es objeto",
  });
  // Five of the eight entries survive, in their original order. Text is trimmed, and a label with
  // a value becomes "Tel: 555 1234", or the value alone if the label is empty. An empty value,
  // blank text or an entry that is not an object is dropped. The position must match exactly: a
  // missing one, or "Arriba" with a capital, falls back to "final".
  std::vector<CampoExtra> esperado{{QStringLiteral("Arriba"), QStringLiteral("arriba")},
                                   {QStringLiteral("Al final"), QStringLiteral("final")},
                                   {QStringLiteral("Tel: 555 1234"), QStringLiteral("arriba")},
                                   {QStringLiteral("Solo valor"), QStringLiteral("final")},
                                   {QStringLiteral("Otra posición"), QStringLiteral("final")}};
  EXPECT_EQ(campos_extra_activos(campos), esperado);
  EXPECT_TRUE(campos_extra_activos(Json()).empty());
  EXPECT_TRUE(campos_extra_activos(Json::object()).empty());
}

// Renglones extra que llegaron en un archivo: cada uno con su tope y, en total, no más de los que
// admite el ticket.
TEST(CamposExtra, LoGuardadoLargoSeCortaAlLeer) {
  Json campos = Json::array();
  // Five entries over the limit, with 5000 letters each, go past both limits at once: the surplus
  // entries are dropped and the text of the rest is cut.
  for (int i = 0; i < limites::RENGLONES_EXTRA_TICKET + 5; ++i)
    campos.push_back(Json{{"texto", std::string(5000, 'x')}, {"posicion", "final"}});
  const std::vector<CampoExtra> leidos = campos_extra_activos(campos);
  ASSERT_EQ(leidos.size(), static_cast<std::size_t>(limites::RENGLONES_EXTRA_TICKET));
  for (const CampoExtra& c : leidos) EXPECT_EQ(c.texto.size(), limites::LARGO_RENGLON_TICKET);
}

TEST(Ticket, TamanosDeLetraYMargen) {
  struct Caso {
    int tamano, escala;
    int grande, chica;
    int margen;
  };
  // The large size is the font size times the scale, with halves going to the even number: 22 at
  // 75% is 16.5 and gives 16, while 26 at 75% is 19.5 and gives 20. The small size is 4 less, and
  // neither goes below 8. The margin is 16 times the scale. Scales stop at 50% and 200%, so 10%
  // gives a margin of 8 and 900% gives 32.
  const Caso casos[] = {
      {20, 100, 20, 16, 16}, {22, 75, 16, 12, 12}, {26, 75, 20, 16, 12}, {22, 125, 28, 24, 20},
      {30, 125, 38, 34, 20}, {8, 75, 8, 8, 12},    {20, 10, 10, 8, 8},   {20, 900, 40, 36, 32},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.tamano << " al " << c.escala << "%");
    DisenoTicket d = disenar_ticket(QStringLiteral("N"), venta_mostrador(), renglones_muestra(),
                                    config({{"fuente_tamano", c.tamano}, {"escala_contenido", c.escala}}));
    // Starting at -1 makes the comparisons fail if the TOTAL or Fecha stroke is missing.
    int grande = -1, chica = -1, izquierda = -1;
    for (const TrazoTicket& t : d.trazos) {
      if (t.texto.startsWith(QLatin1String("TOTAL"))) grande = t.fuente.pixelSize();
      if (t.texto.startsWith(QLatin1String("Fecha"))) {
        chica = t.fuente.pixelSize();
        izquierda = t.caja.left();
      }
    }
    EXPECT_EQ(grande, c.grande);
    EXPECT_EQ(chica, c.chica);
    EXPECT_EQ(izquierda, c.margen);
  }
}

TEST(Ticket, NombreLargoTomaSuRenglonYElLienzoCrece) {
  Json cfg = config();
  std::vector<Fila> corto = renglones_muestra();
  std::vector<Fila> largo = corto;
  largo[0].poner(QStringLiteral("nombre_producto"), QStringLiteral("Edredón matrimonial de plumas con funda"));
  DisenoTicket a = disenar_ticket(QStringLiteral("N"), venta_mostrador(), corto, cfg);
  DisenoTicket b = disenar_ticket(QStringLiteral("N"), venta_mostrador(), largo, cfg);
  // The long name takes one extra line, which is 28 pixels here. The canvas must grow by exactly
  // that much, or the lines at the bottom would lose their room.
  EXPECT_EQ(b.alto - a.alto, static_cast<int>(20 * 1.4));
  QStringList r = b.renglones();
  int i = renglon_de(r, QStringLiteral("Edredón"));
  ASSERT_NE(i, -1);
  EXPECT_EQ(r[i], QStringLiteral("Edredón matrimonial de plumas con funda (Grande)"));
  EXPECT_EQ(r[i + 1], QStringLiteral("1 | 420.00 | 420.00"));
}

// Lo que antes se salía: muchos renglones de arriba, cliente y empleado, y textos más anchos
// que el papel. Todo trazo cabe en el lienzo y el último renglón deja tinta en la imagen.
TEST(Ticket, NadaQuedaFueraDelLienzo) {
  Json arriba = Json::array();
  for (int i = 0; i < 6; ++i)
    arriba.push_back({{"texto", "Renglón fijo " + std::to_string(i)}, {"posicion", "arriba"}});
  arriba.push_back({{"texto", "Gracias por preferirnos, vuelva pronto y recomiéndenos con sus amigos y vecinos"},
                    {"posicion", "final"}});
  // Narrow and wide paper, each at a small and a large scale. The size 30 bold font makes the long
  // name and the long closing line strain against the width.
  for (int ancho : {384, 576, 850}) {
    for (int escala : {75, 150}) {
      SCOPED_TRACE(testing::Message() << ancho << " px al " << escala << "%");
      Json cfg = config({{"ancho_papel_px", ancho},
                         {"escala_contenido", escala},
                         {"campos_extra", arriba},
                         {"fuente_tamano", 30},
                         {"negrita", true}});
      Fila v = venta_mostrador();
      v.poner(QStringLiteral("fecha_entrega"), QStringLiteral("2026-08-25 18:00"));
      v.poner(QStringLiteral("instrucciones"), QStringLiteral("Planchar"));
      QString negocio = QStringLiteral("Lavandería y Tintorería La Burbuja Feliz de Guadalajara");
      DisenoTicket d = disenar_ticket(negocio, v, renglones_muestra(), cfg);
      for (const TrazoTicket& t : d.trazos) {
        EXPECT_GE(t.caja.left(), 0) << t.texto.toStdString();
        // QRect counts right() and bottom() as the last pixel inside the box, so the limits are
        // the width and height less one.
        EXPECT_LE(t.caja.right(), ancho - 1) << t.texto.toStdString();
        EXPECT_LE(t.caja.bottom(), d.alto - 1) << t.texto.toStdString();
      }
      QImage img = generar_ticket_imagen(negocio, v, renglones_muestra(), cfg);
      EXPECT_EQ(img.width(), ancho);
      const TrazoTicket& ultimo = d.trazos.back();
      // bottom() is the last row of the box and hay_tinta leaves out its end row, hence the + 1.
      EXPECT_TRUE(hay_tinta(img, ultimo.caja.top(), ultimo.caja.bottom() + 1));
      // Recorte: el último renglón con tinta queda 2 pixeles arriba del borde.
      EXPECT_TRUE(hay_tinta(img, img.height() - 3, img.height() - 2));
      EXPECT_FALSE(hay_tinta(img, img.height() - 2, img.height()));
      // Trimming may shorten the designed canvas but must not lengthen it.
      EXPECT_LE(img.height(), d.alto);
    }
  }
}

TEST(Ticket, Logo) {
  QTemporaryDir dir;
  QString ruta = dir.filePath(QStringLiteral("logo.png"));
  // A red block of 200 by 100 sits in the middle of a transparent 400 by 200 image, so the centre
  // and the corners can tell whether transparency was respected.
  QImage logo(400, 200, QImage::Format_ARGB32);
  logo.fill(Qt::transparent);
  {
    // The inner block destroys the painter before the image is saved, so drawing has finished by
    // then.
    QPainter p(&logo);
    p.fillRect(QRect(100, 50, 200, 100), QColor(200, 0, 0));
  }
  ASSERT_TRUE(logo.save(ruta));
  QString basura = dir.filePath(QStringLiteral("roto.png"));
  QFile f(basura);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("no es una imagen");
  f.close();

  struct Caso {
    bool mostrar;
    std::optional<QString> ruta;
    int escala;
    int ancho_logo;  // 0: sin logo
  };
  // The logo is 160 pixels wide at 100% and 80 at 50%. Turned off, not given, missing on disk or
  // unreadable, it is left out and the ticket is still made.
  const Caso casos[] = {
      {true, ruta, 100, 160},
      {true, ruta, 50, 80},
      {false, ruta, 100, 0},
      {true, std::nullopt, 100, 0},
      {true, dir.filePath(QStringLiteral("no_hay.png")), 100, 0},
      {true, basura, 100, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.ruta.value_or(QStringLiteral("(sin)")).toStdString() << " " << c.escala);
    Json cfg = config({{"mostrar_logo", c.mostrar}, {"escala_contenido", c.escala}});
    DisenoTicket d = disenar_ticket(QStringLiteral("N"), venta_mostrador(), {}, cfg, c.ruta);
    bool tiene = d.trazos.front().tipo == TrazoTicket::Tipo::Logo;
    ASSERT_EQ(tiene, c.ancho_logo > 0);
    QImage img = generar_ticket_imagen(QStringLiteral("N"), venta_mostrador(), {}, cfg, c.ruta);
    // The image was generated before this exit so that the cases without a logo are also drawn to
    // the end.
    if (!tiene) continue;
    const QRect& caja = d.trazos.front().caja;
    EXPECT_EQ(caja.width(), c.ancho_logo);
    // The source is twice as wide as it is high, and the proportion must be kept. On paper 576
    // wide, a logo of 160 starts at (576 - 160) / 2 = 208.
    EXPECT_EQ(caja.height(), c.ancho_logo / 2);
    EXPECT_EQ(caja.left(), (576 - c.ancho_logo) / 2);
    // Pegado con su transparencia: rojo al centro, blanco en la esquina transparente.
    QColor centro = img.pixelColor(caja.center());
    // The limits are loose because scaling may shift the red of 200 a little.
    EXPECT_GT(centro.red(), 150);
    EXPECT_LT(centro.green(), 60);
    EXPECT_EQ(img.pixelColor(caja.topLeft() + QPoint(2, 2)), QColor(Qt::white));
    // El nombre va 10 pixeles debajo del logo.
    EXPECT_EQ(d.trazos[1].caja.top(), caja.bottom() + 1 + 10);
  }
}

TEST(Ticket, FamiliasDeLetra) {
  QFont courier = fuente_ticket(QStringLiteral("Courier New"), false, 20);
  // An unknown family must end up with the same letter as Courier New instead of whatever the
  // system would pick.
  EXPECT_EQ(fuente_ticket(QStringLiteral("Comic Sans"), false, 20).family(), courier.family());
  for (const FamiliaTicket& f : FUENTES_TICKET_DISPONIBLES()) {
    QFont letra = fuente_ticket(f.familia, true, 18);
    EXPECT_EQ(letra.pixelSize(), 18);
    EXPECT_TRUE(letra.bold());
    EXPECT_FALSE(letra.family().isEmpty()) << f.familia.toStdString();
  }
  EXPECT_EQ(fuente_ticket(QStringLiteral("Calibri"), false, 20).family(), QStringLiteral("Carlito"));
  EXPECT_EQ(fuente_ticket(QStringLiteral("Arial"), false, 20).family(), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(courier.family(), QStringLiteral("Liberation Mono"));

  // Sin ningún archivo de letra en las carpetas, sale la letra incluida y el ticket se dibuja.
  QTemporaryDir vacia;
  // An empty folder hides the font files. Both the font and the image must be made before the
  // folders are reset below, or they would not exercise the built-in letter.
  establecer_carpetas_fuentes_ticket({vacia.path()});
  QFont incluida = fuente_ticket(QStringLiteral("Arial"), false, 20);
  QImage img = generar_ticket_imagen(QStringLiteral("N"), venta_mostrador(), renglones_muestra(), config());
  establecer_carpetas_fuentes_ticket({});
  EXPECT_EQ(incluida.family(), familia_incluida());
  EXPECT_FALSE(familia_incluida().isEmpty());
  EXPECT_TRUE(hay_tinta(img, 0, img.height()));
  EXPECT_EQ(img.width(), 576);
}

TEST(Recorte, CortaDebajoDeLaUltimaTinta) {
  QImage blanca(50, 100, QImage::Format_RGB32);
  blanca.fill(Qt::white);
  // With no ink there is nothing to cut to, so a blank image keeps its full height instead of
  // shrinking to zero.
  EXPECT_EQ(recortar_al_contenido(blanca).size(), QSize(50, 100));

  struct Caso {
    int fila_tinta;
    QRgb color;
    int respiro;
    int alto;
  };
  // The height is the ink row plus one plus the margin, up to the height of the image: row 10 with
  // margin 2 gives 13, and row 99 would give 102 but stays at 100.
  const Caso casos[] = {
      {10, qRgb(0, 0, 0), 2, 13},        {10, qRgb(0, 0, 0), 0, 11},       {99, qRgb(0, 0, 0), 2, 100},
      {98, qRgb(0, 0, 0), 2, 100},       {10, qRgb(249, 249, 249), 2, 13},  // gris 249: ya es tinta
      {10, qRgb(250, 250, 250), 2, 100},                                    // gris 250: todavía blanco
      {10, qRgb(0, 0, 255), 2, 13},                                         // azul puro: luma 29
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.fila_tinta << " respiro " << c.respiro);
    // A copy keeps the white image clean, so the ink of one case does not show up in the next.
    QImage img = blanca.copy();
    img.setPixel(25, c.fila_tinta, c.color);
    QImage r = recortar_al_contenido(img, c.respiro);
    EXPECT_EQ(r.width(), 50);
    EXPECT_EQ(r.height(), c.alto);
  }
}

}  // namespace
}  // namespace bruvela
