/*
 * Builds one JSON snapshot of the business for the phone. generar_foto reads the database first,
 * then turns rows into JSON through small per-row helpers, cuts long product and order lists to a
 * maximum and reports how many were left out, and finally adds a digest of the content. The
 * receipt logo is shrunk and encoded on demand, and its last result is kept in a one-entry cache
 * shared between calls behind a mutex. The fixed lists of operations, payment methods and units
 * are built once, on first use.
 */
#include "movil/foto.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

#include "dispositivos/bascula.h"
#include "dispositivos/ticket.h"
#include "nucleo/catalogo_comun.h"
#include "nucleo/database.h"

namespace bruvela::movil {

namespace {

const QString UNIDAD_PIEZA = QStringLiteral("pieza");

std::string s(const QString& t) { return t.toStdString(); }

Json lista(const QStringList& textos) {
  Json r = Json::array();
  for (const QString& t : textos) r.push_back(s(t));
  return r;
}

// Los ajustes viejos del ticket guardaban banderas como número o texto: se leen como lo hace el ticket.
bool bandera(const Json& config, const char* clave) {
  // A missing key, or a config that is not an object, counts as off. Numbers are on unless zero,
  // and text is on unless empty, so the text "0" reads as on.
  if (!config.is_object() || !config.contains(clave)) return false;
  const Json& j = config.at(clave);
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_number()) return j.get<double>() != 0.0;
  if (j.is_string()) return !j.get<std::string>().empty();
  // What remains is null, an array or an object: null and empty containers are off.
  return !j.is_null() && !j.empty();
}

Json servicio(const Fila& f) {
  Json o;
  o["id"] = f.entero("id");
  o["nombre"] = s(f.texto("nombre"));
  o["precio"] = f.real("costo");  // `costo` es lo que se cobra; el costo de verdad es `costo_estimado`
  o["unidad"] = s(f.texto("unidad"));
  o["minimo_kg"] = f.real("minimo_kg");
  return o;
}

Json cliente(const Fila& f) {
  Json o;
  o["id"] = f.entero("id");
  o["nombre"] = s(f.texto("nombre"));
  o["telefono"] = s(f.texto("telefono"));
  o["correo"] = s(f.texto("correo"));
  o["direccion"] = s(f.texto("direccion"));
  return o;
}

Json articulo(const Fila& f) {
  Json o;
  o["id"] = f.entero("id");
  o["producto_id"] = f.entero("producto_id");
  o["codigo"] = s(f.texto("codigo"));
  o["nombre"] = s(f.texto("nombre_producto"));
  o["descripcion"] =
      s(Database::formatear_variante_desc(f.texto_opt("tamano"), f.texto_opt("sabor")).value_or(QString()));
  o["talla"] = s(f.texto("tamano"));
  o["color"] = s(f.texto("sabor"));
  // The blank marca and caduca and the null por_empaque match the flags lleva_marca, caducidades
  // and lleva_cajas that generar_foto sends as false. Change a flag and its value here together.
  o["marca"] = "";
  o["categoria"] = s(f.texto("categoria"));
  o["precio"] = f.real("precio_venta_efectivo");
  o["stock"] = f.entero("stock");
  o["stock_minimo"] = f.entero("stock_minimo");
  o["controla_stock"] = f.bandera("controla_stock");
  o["alerta_stock"] = f.bandera("alerta_stock");
  o["unidad"] = s(UNIDAD_PIEZA);
  o["por_empaque"] = nullptr;
  o["caduca"] = "";
  return o;
}

// Joins a sale with its lines and later payments. unidades maps a service id to its unit and is
// loaded once by generar_foto, so no order needs its own query.
Json pedido(const PedidoVigente& p, const std::map<std::int64_t, QString>& unidades) {
  const Fila& v = p.venta;
  Json o;
  o["id"] = v.entero("id");
  // Both branches are wrapped in Json because the conditional needs one common type; a sale
  // without a client sends null instead of an id.
  o["cliente_id"] = v.es_nulo("cliente_id") ? Json(nullptr) : Json(v.entero("cliente_id"));
  QString nombre_cliente = v.texto("cliente");
  // Trimming only decides whether the name is blank; a name that has text is sent with its spaces
  // as stored. The state below follows the same rule and falls back to the first entry of
  // ESTADOS_PEDIDO.
  o["cliente"] = s(nombre_cliente.trimmed().isEmpty() ? CLIENTE_SIN_FICHA : nombre_cliente);
  o["fecha"] = s(v.texto("fecha"));
  o["entrega"] = s(v.texto("fecha_entrega"));
  o["instrucciones"] = s(v.texto("instrucciones"));
  QString estado = v.texto("estado_pedido");
  o["estado"] = s(estado.trimmed().isEmpty() ? Database::ESTADOS_PEDIDO.first() : estado);
  o["total"] = v.real("total");
  o["saldo"] = redondear_centavos(v.real("saldo_pendiente"));

  Json renglones = Json::array();
  for (const Fila& r : p.renglones) {
    QString nombre = r.texto("nombre_producto");
    const QString desc = r.texto("variante_desc");
    if (!desc.trimmed().isEmpty()) nombre += QStringLiteral(" (%1)").arg(desc);
    // Piece is the fallback both for lines with no service and for lines whose service id is not
    // in the map.
    QString unidad = UNIDAD_PIEZA;
    if (!r.es_nulo("servicio_id"))
      if (auto it = unidades.find(r.entero("servicio_id")); it != unidades.end()) unidad = it->second;
    Json j;
    j["nombre"] = s(nombre);
    j["cantidad"] = valor_a_json(r.valor("cantidad"));  // piezas enteras o kilos con decimales, como se guardó
    j["unidad"] = s(unidad);
    j["precio"] = r.real("precio_unitario");
    j["importe"] = r.real("subtotal");
    renglones.push_back(std::move(j));
  }
  o["renglones"] = std::move(renglones);

  // El anticipo es lo recibido que no vino de abonos posteriores.
  double abonado = 0;
  for (const Fila& a : p.abonos) abonado += a.real("monto");
  // With 150 received and later payments of 50 and 30, the deposit is 150 - 80 = 70. Rounding
  // comes before the comparison with zero, so a tiny floating-point remainder does not become a
  // payment.
  const double anticipo = redondear_centavos(v.real("recibido") - abonado);
  Json pagos = Json::array();
  // A zero or negative difference adds no deposit. When there is one it goes first and carries the
  // date of the order, since it has no row of its own.
  if (anticipo > 0) pagos.push_back({{"fecha", s(v.texto("fecha"))}, {"concepto", "Anticipo"}, {"monto", anticipo}});
  for (const Fila& a : p.abonos)
    pagos.push_back({{"fecha", s(a.texto("fecha"))}, {"concepto", "Abono"}, {"monto", a.real("monto")}});
  o["pagos"] = std::move(pagos);
  return o;
}

Json vocabulario_de_pedidos() {
  Json o;
  o["etiqueta"] = s(ETIQUETA_PEDIDO);
  o["etiqueta_plural"] = s(ETIQUETA_PEDIDO_PLURAL);
  o["palabra"] = s(PALABRA_ORDEN);
  o["palabra_plural"] = s(PALABRA_ORDENES);
  o["femenino"] = true;
  o["verbo"] = "recibir";
  o["estados"] = lista(Database::ESTADOS_PEDIDO);
  o["horas_entrega"] = lista(HORAS_ENTREGA());
  o["hora_por_omision"] = s(HORA_ENTREGA_POR_OMISION);
  return o;
}

// ----- Logo -----

QString logo_reducido(const QString& ruta) {
  // Every failure on the way, from reading to writing the PNG, ends in an empty text instead of an
  // exception, so a bad logo does not stop the snapshot.
  QImageReader lector(ruta);
  QImage img;
  if (!lector.read(&img) || img.isNull()) return {};
  // A format with an alpha channel keeps transparent areas through the scaling and into the PNG.
  img = img.convertToFormat(QImage::Format_RGBA8888);
  if (img.width() > LADO_LOGO || img.height() > LADO_LOGO) {
    // The smaller ratio makes both sides fit: 1024 × 512 gives f = 0.25 and a result of 256 × 128.
    // At 2000 × 3, f is 0.128 and the height rounds from 0.384 to 0, which the minimum raises to
    // 1. Images already within the limit skip this block and keep their size.
    const double f = std::min(double(LADO_LOGO) / img.width(), double(LADO_LOGO) / img.height());
    // Un logo muy angosto no debe quedar de cero pixeles.
    const int ancho = std::max(1, static_cast<int>(std::lround(img.width() * f)));
    const int alto = std::max(1, static_cast<int>(std::lround(img.height() * f)));
    // The proportions are already in ancho and alto, so the scaling must take them as given;
    // keeping the aspect ratio again could shrink a side that was raised to 1.
    img = img.scaled(std::min(ancho, LADO_LOGO), std::min(alto, LADO_LOGO), Qt::IgnoreAspectRatio,
                     Qt::SmoothTransformation);
    if (img.isNull()) return {};
  }
  QByteArray png;
  QBuffer salida(&png);
  if (!salida.open(QIODevice::WriteOnly)) return {};
  QImageWriter escritor(&salida, "png");
  escritor.setQuality(0);  // en PNG: la compresión más fuerte
  escritor.setOptimizedWrite(true);
  if (!escritor.write(img)) return {};
  return QString::fromLatin1(png.toBase64());
}

// The path and modification time together form the key. texto may be empty: a logo that could not
// be reduced is remembered too, and is not tried again until the path or the time changes.
struct LogoGuardado {
  QString ruta;
  qint64 modificado = 0;
  QString texto;
};

// Guards logo_guardado; take it before reading or replacing the entry.
std::mutex candado_logo;
std::optional<LogoGuardado> logo_guardado;  // una sola entrada: la del último logo pedido

}  // namespace

const QStringList& OPERACIONES_QUE_ACEPTA() {
  static const QStringList o{
      QStringLiteral("cliente_nuevo"),  QStringLiteral("cliente_modificado"), QStringLiteral("venta"),
      QStringLiteral("producto_nuevo"), QStringLiteral("producto_entrada"),   QStringLiteral("producto_modificado"),
      QStringLiteral("pedido_nuevo"),   QStringLiteral("pedido_abono"),       QStringLiteral("pedido_estado")};
  return o;
}

const QStringList& METODOS_DE_PAGO() {
  static const QStringList m{METODO_EFECTIVO, METODO_TARJETA, METODO_TRANSFERENCIA};
  return m;
}

const std::vector<Unidad>& UNIDADES() {
  // The number is how many decimals a quantity in that unit takes: none for pieces, two for kilos.
  // The piece key is the same constant that articulo and pedido send as unidad.
  static const std::vector<Unidad> u{{UNIDAD_PIEZA, QStringLiteral("Pieza"), QStringLiteral("pz"), 0},
                                     {QStringLiteral("kilo"), QStringLiteral("Kilo"), QStringLiteral("kg"), 2}};
  return u;
}

QString huella(const Json& datos) {
  // The digest is only as stable as this text, so any change to the canonical form changes the
  // digest of unchanged data. The view below does not copy, so texto has to outlive the hash call.
  const std::string texto = json_canonico(datos);
  return QString::fromLatin1(
      QCryptographicHash::hash(QByteArrayView(texto.data(), static_cast<qsizetype>(texto.size())),
                               QCryptographicHash::Sha256)
          .toHex());
}

QString logo_en_base64(const QString& ruta) {
  if (ruta.isEmpty()) return {};
  const QFileInfo info(ruta);
  const QDateTime modificado = info.exists() ? info.lastModified() : QDateTime();
  // A file that does not exist leaves an invalid date and ends here, without touching the cache.
  if (!modificado.isValid()) return {};
  const qint64 ms = modificado.toMSecsSinceEpoch();
  // The lock is held while the image is reduced, so a second caller asking for the same logo waits
  // and then finds it ready. The text is copied out before the lock is released.
  std::lock_guard<std::mutex> l(candado_logo);
  if (logo_guardado && logo_guardado->ruta == ruta && logo_guardado->modificado == ms) return logo_guardado->texto;
  logo_guardado = LogoGuardado{ruta, ms, logo_reducido(ruta)};
  return logo_guardado->texto;
}

Json generar_foto(Database& db, std::optional<QDate> hoy, const std::optional<QString>& ruta_logo) {
  // The same day feeds the cutoff for orders and the hoy field. The cutoff goes back
  // DIAS_DE_ENTREGADOS days: 31 March gives 1 March.
  const QDate dia = hoy.value_or(db.ahora().date());
  // Primero lo que se lee de la base, luego los ajustes de la báscula.
  const std::vector<VarianteConProducto> variantes = db.buscar_variantes();
  const std::map<std::int64_t, QString> unidades = db.unidades_de_servicios();
  const std::vector<PedidoVigente> vigentes = db.pedidos_vigentes(texto_fecha(dia.addDays(-DIAS_DE_ENTREGADOS)));
  const ajustes_bascula bascula = ajustes_de(db);

  Json f;
  f["version"] = VERSION;
  f["sistema"] = s(SISTEMA);
  f["negocio"] = s(db.nombre_negocio());
  f["hoy"] = s(texto_fecha(dia));
  f["operaciones_que_acepta"] = lista(OPERACIONES_QUE_ACEPTA());
  f["campos_de_variante"] = Json::array();
  f["lleva_marca"] = false;
  f["lleva_cajas"] = false;
  f["telefono_obligatorio"] = false;
  f["clientes_sin_repetir"] = false;
  f["caducidades"] = false;
  f["dias_aviso_caducidad"] = 0;

  Json servicios = Json::array();
  for (const Fila& sv : db.listar_servicios()) servicios.push_back(servicio(sv));
  f["servicios"] = std::move(servicios);

  Json lista_unidades = Json::array();
  for (const Unidad& u : UNIDADES())
    lista_unidades.push_back(
        {{"clave", s(u.clave)}, {"nombre", s(u.nombre)}, {"corto", s(u.corto)}, {"decimales", u.decimales}});
  f["unidades"] = std::move(lista_unidades);
  f["peso"] = {{"paso_kg", bascula.paso_kg}, {"hacia_arriba", bascula.hacia_arriba}};

  Json clientes = Json::array();
  for (const Fila& c : db.listar_clientes()) clientes.push_back(cliente(c));
  f["clientes"] = std::move(clientes);

  // With 20350 variants, 20000 are sent and productos_de_mas says 350. The minimum never exceeds
  // the size, so the unsigned subtraction cannot wrap around. Orders are cut the same way further
  // down.
  const std::size_t articulos = std::min<std::size_t>(variantes.size(), MAXIMO_DE_ARTICULOS);
  Json productos = Json::array();
  for (std::size_t i = 0; i < articulos; ++i) productos.push_back(articulo(variantes[i]));
  f["productos"] = std::move(productos);
  f["productos_de_mas"] = static_cast<std::int64_t>(variantes.size() - articulos);
  f["categorias_producto"] = lista(categorias_disponibles(db));
  f["metodos_pago"] = lista(METODOS_DE_PAGO());
  f["cliente_sin_ficha"] = s(CLIENTE_SIN_FICHA);

  const Json ticket = db.get_ticket_config();
  // Stays empty unless the ticket settings show the logo and the caller gave a path.
  QString logo;
  if (bandera(ticket, "mostrar_logo") && ruta_logo && !ruta_logo->isEmpty()) logo = logo_en_base64(*ruta_logo);
  Json arriba = Json::array(), final = Json::array();
  // Without campos_extra a null JSON is passed on. Any position other than "arriba" puts the text
  // at the end of the receipt.
  for (const CampoExtra& c : campos_extra_activos(ticket.contains("campos_extra") ? ticket.at("campos_extra") : Json()))
    (c.posicion == QLatin1String("arriba") ? arriba : final).push_back(s(c.texto));
  f["comprobante"] = {{"logo", s(logo)}, {"arriba", std::move(arriba)}, {"final", std::move(final)}};
  f["pedidos_especiales"] = vocabulario_de_pedidos();

  const std::size_t cuantos = std::min<std::size_t>(vigentes.size(), MAXIMO_DE_PEDIDOS);
  Json pedidos = Json::array();
  for (std::size_t i = 0; i < cuantos; ++i) pedidos.push_back(pedido(vigentes[i], unidades));
  f["pedidos"] = std::move(pedidos);
  f["pedidos_de_mas"] = static_cast<std::int64_t>(vigentes.size() - cuantos);

  // La huella no cubre `generada`: dos fotos del mismo día sin cambios se reconocen iguales.
  f["huella"] = s(huella(f));
  // The right side of the assignment above runs first, so the digest is taken before the huella
  // key exists. Recomputing it from a finished snapshot means removing both huella and generada. A
  // field added after that point is not covered.
  f["generada"] = s(db.ahora_texto());
  return f;
}

}  // namespace bruvela::movil
