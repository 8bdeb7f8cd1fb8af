// Uso: ejemplo_ticket [carpeta] [logo] [ajustes JSON]
// Escribe ticket_venta.png y talon_orden.png con los ajustes de fábrica del ticket, cambiados
// por los del JSON si se da (p. ej. '{"ancho_papel_px": 384, "negrita": true}').
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "dispositivos/ticket.h"
#include "nucleo/database.h"
#include "nucleo/json.h"

using namespace bruvela;

namespace {

// Draws two invented sales, a paid ticket and a laundry order with a balance, without opening a
// database. This helper turns name and value pairs into the same kind of row a query gives, and
// main passes those rows with one shared configuration to generar_ticket_imagen. Each image is
// saved on its own, so a failure in one still lets the other be written.
Fila fila(std::initializer_list<std::pair<const char*, Valor>> campos) {
  Fila f;
  for (const auto& [c, v] : campos) f.poner(QString::fromUtf8(c), v);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QStringList args = app.arguments();
  QDir carpeta(args.size() > 1 ? args[1] : QDir::currentPath());
  std::optional<QString> logo;
  // An empty second argument means no logo, which lets the JSON settings be given in third place
  // without one.
  if (args.size() > 2 && !args[2].isEmpty()) logo = args[2];
  const QString negocio = QStringLiteral("Lavandería Bruvela");

  Json config = TICKET_CONFIG_DEFAULT();
  // Set before the JSON is applied, so a "campos_extra" given there replaces both of these lines.
  config["campos_extra"] = Json::array({{{"texto", "RFC: BRU260101AB1"}, {"posicion", "arriba"}},
                                        {{"texto", "Av. Juárez 123, Guadalajara"}, {"posicion", "final"}}});
  if (args.size() > 3) {
    // Text that cannot be read becomes a null Json, which is not an object either, so both cases
    // end in the same message and exit code 2. Code 1 is kept for images that fail.
    const Json cambios = leer_json(args[3].toStdString()).value_or(Json());
    if (!cambios.is_object()) {
      std::fprintf(stderr, "Los ajustes deben ser un objeto JSON.\n");
      return 2;
    }
    // Replaces whole top-level keys and does not merge nested values: {"negrita": true} changes
    // that key and leaves the other defaults as they were.
    for (const auto& [clave, valor] : cambios.items()) config[clave] = valor;
  }

  // The amounts agree with each other and with the detail below: 420 + 130 = 550, and 600 received
  // leaves 50 in change. Change them together.
  Fila venta = fila({{"id", 1},
                     {"fecha", "2026-08-30 12:34:56"},
                     {"total", 550.0},
                     {"metodo_pago", "Efectivo"},
                     {"recibido", 600.0},
                     {"cambio", 50.0},
                     {"cliente", "Cliente Mostrador"},
                     {"empleado_usuario", "mostrador"},
                     {"descuento_porcentaje", 0},
                     {"descuento_monto", 0.0}});
  std::vector<Fila> detalle{fila({{"nombre_producto", "Jabon liquido concentrado"},
                                  {"variante_desc", "Grande / Con fresas"},
                                  {"cantidad", 1},
                                  {"precio_unitario", 420.0},
                                  {"subtotal", 420.0}}),
                            fila({{"nombre_producto", "Galletas decoradas"},
                                  {"variante_desc", "Paquete de 6"},
                                  {"cantidad", 2},
                                  {"precio_unitario", 65.0},
                                  {"subtotal", 130.0}})};

  // An order not yet paid in full: 100 received against 183 gives a "cambio" of -83, the same
  // amount that "saldo_pendiente" holds as a positive number.
  Fila orden = fila({{"id", 128},
                     {"fecha", "2026-08-24 10:15:00"},
                     {"total", 183.0},
                     {"metodo_pago", "Apartado"},
                     {"recibido", 100.0},
                     {"cambio", -83.0},
                     {"cliente", "María Fernanda Ruiz"},
                     {"empleado_usuario", "caja1"},
                     {"empleado_nombre_completo", "José Luis Pérez"},
                     {"descuento_porcentaje", 10},
                     {"descuento_monto", 20.45},
                     {"saldo_pendiente", 83.0},
                     {"fecha_entrega", "2026-08-25 18:00"},
                     {"estado_pedido", "Recibido"},
                     {"instrucciones", "Sin suavizante. La camisa blanca se lava aparte y se entrega en gancho."}});
  // The subtotals already have the order's 10 % taken off: 5.5 × 25 = 137.50, less 10 %, is
  // 123.75. The first two lines leave out "variante_desc", so the case without a variant is drawn
  // too.
  std::vector<Fila> renglones{
      fila(
          {{"nombre_producto", "Lavado por kilo"}, {"cantidad", 5.5}, {"precio_unitario", 25.0}, {"subtotal", 123.75}}),
      fila({{"nombre_producto", "Planchado de camisa"},
            {"cantidad", 3},
            {"precio_unitario", 26.57},
            {"subtotal", 71.74}}),
      fila({{"nombre_producto", "Edredón matrimonial de plumas"},
            {"variante_desc", "Tintorería"},
            {"cantidad", 1},
            {"precio_unitario", 8.0},
            {"subtotal", 7.2}})};

  struct Salida {
    QString archivo;
    // References, not copies: the rows and vectors declared above must live until the loop ends.
    const Fila& venta;
    const std::vector<Fila>& detalle;
  };
  int estado = 0;
  for (const Salida& s : {Salida{QStringLiteral("ticket_venta.png"), venta, detalle},
                          Salida{QStringLiteral("talon_orden.png"), orden, renglones}}) {
    QString ruta = carpeta.filePath(s.archivo);
    try {
      QImage img = generar_ticket_imagen(negocio, s.venta, s.detalle, config, logo);
      // A false result is turned into an exception so that drawing and writing errors share one
      // handler, which notes exit code 1 and goes on to the next image.
      if (!img.save(ruta, "PNG")) throw std::runtime_error("no se pudo escribir el archivo");
      std::printf("%s (%dx%d)\n", qPrintable(QDir::toNativeSeparators(ruta)), img.width(), img.height());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(ruta), e.what());
      estado = 1;
    }
  }
  return estado;
}
