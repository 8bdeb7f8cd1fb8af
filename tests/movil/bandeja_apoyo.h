#pragma once

// Apoyo de las pruebas de la bandeja: una base temporal con un administrador y una cajera, y
// armadores de operaciones como las manda el teléfono.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QSet>
#include <string>

#include "movil/bandeja.h"
#include "nucleo/database.h"
#include "soporte/base_temporal.h"

namespace bruvela::pruebas {

inline std::string s(const Json& j) { return j.is_string() ? j.get<std::string>() : j.dump(); }
inline std::string s(const QString& t) { return t.toStdString(); }

// {uuid, tipo, datos} y lo demás que se pase (cliente, producto, pedido, antes, creada).
inline Json op(const std::string& uuid, const std::string& tipo, Json datos = Json::object(),
               Json extra = Json::object()) {
  Json o = {{"uuid", uuid}, {"tipo", tipo}, {"datos", std::move(datos)}};
  for (auto it = extra.begin(); it != extra.end(); ++it) o[it.key()] = it.value();
  return o;
}

// Los pasos del plan de `sentencias` que recorren `tabla` entera (lo que crece con la tienda), uno por
// renglón; vacío si ninguna la recorre.
inline std::string recorridos(Database& db, const QStringList& sentencias, const QString& tabla) {
  QStringList malos;
  for (const QString& sql : QSet<QString>(sentencias.begin(), sentencias.end())) {
    sqlite3_stmt* plan = nullptr;
    const QByteArray q = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
    if (sqlite3_prepare_v2(db.conn().crudo(), q.constData(), -1, &plan, nullptr) == SQLITE_OK)
      while (sqlite3_step(plan) == SQLITE_ROW) {
        const QString paso = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
        if (paso == QStringLiteral("SCAN ") + tabla || paso.startsWith(QStringLiteral("SCAN %1 ").arg(tabla)))
          malos << sql + QStringLiteral(" → ") + paso;
      }
    sqlite3_finalize(plan);
  }
  return malos.join(QLatin1Char('\n')).toStdString();
}

inline Json por_id(std::int64_t id) { return {{"id", id}}; }
inline Json por_uuid(const std::string& uuid) { return {{"uuid", uuid}}; }

inline Json renglon_producto(const Json& ref, double precio, Json cantidad = 1, const std::string& nombre = "Jabón") {
  return {{"tipo", "producto"},
          {"nombre", nombre},
          {"precio", precio},
          {"cantidad", std::move(cantidad)},
          {"producto", ref}};
}
inline Json renglon_servicio(std::int64_t servicio_id, double precio, Json cantidad, const std::string& unidad = "",
                             const std::string& nombre = "Lavado por kilo") {
  Json r = {{"tipo", "servicio"},
            {"nombre", nombre},
            {"precio", precio},
            {"cantidad", std::move(cantidad)},
            {"servicio_id", servicio_id}};
  if (!unidad.empty()) r["unidad"] = unidad;
  return r;
}

class BaseBandeja : public ::testing::Test {
 protected:
  void SetUp() override {
    jefe_id_ =
        db().crear_empleado(QStringLiteral("jefe"), QStringLiteral("secreta123"), QStringLiteral("Rosa Jefa"), true);
    ana_id_ =
        db().crear_empleado(QStringLiteral("ana"), QStringLiteral("secreta123"), QStringLiteral("Ana Cajera"), false);
  }
  Database& db() { return base_.db(); }

  // Una entrega del teléfono "Moto de Ana", vinculado a nombre de `usuario`.
  Json entrega(Json ops, const std::string& usuario = "jefe") {
    return {{"operaciones", std::move(ops)}, {"telefono", "Moto de Ana"}, {"usuario", usuario}};
  }
  Json aplicar(Json ops, const std::string& usuario = "jefe") {
    return movil::aplicar_bandeja(db(), entrega(std::move(ops), usuario), QString::fromStdString(usuario));
  }
  // El acuse de una sola operación.
  Json aplicar_una(Json o, const std::string& usuario = "jefe") {
    Json r = aplicar(Json::array({std::move(o)}), usuario);
    return r.at("procesadas").at(0);
  }
  void abrir_caja() { db().abrir_turno(QStringLiteral("ana"), 500.0); }

  // Un producto de un tamaño/sabor; devuelve el id de su variante.
  std::int64_t articulo(const QString& nombre, double precio, long long stock, const QString& codigo = {},
                        double costo = 10, bool controla = true) {
    DatosProducto p{
        .nombre = nombre, .categoria = QStringLiteral("Insumos"), .precio_costo = costo, .precio_venta = precio};
    DatosVariante v{.codigo = codigo.isEmpty() ? std::nullopt : std::optional<QString>(codigo),
                    .stock = stock,
                    .stock_minimo = 0,
                    .controla_stock = controla,
                    .alerta_stock = false};
    std::int64_t pid = db().agregar_producto_con_variantes(p, {v});
    return db().listar_variantes_producto(pid).front().entero("id");
  }
  std::int64_t cliente(const QString& nombre, const QString& telefono = {}) {
    DatosCliente d;
    d.nombre = nombre;
    d.telefono = telefono;
    return db().agregar_cliente(d);
  }
  std::int64_t servicio_kilo() { return db().servicio_base().value().entero("id"); }
  long long stock(std::int64_t variante_id) { return db().obtener_variante(variante_id)->entero("stock"); }
  // Una orden de lavado hecha en la computadora; devuelve su id.
  std::int64_t orden(std::int64_t cliente_id, double precio, double anticipo) {
    RenglonCarrito r{
        .servicio_id = servicio_kilo(), .nombre = QStringLiteral("Lavado"), .cantidad = 1, .precio_unitario = precio};
    return db().registrar_venta({r}, METODO_PEDIDO, QStringLiteral("Luis Pérez"), anticipo, QStringLiteral("ana"),
                                {.cliente_id = cliente_id, .fecha_entrega = QStringLiteral("2026-08-27 18:00")});
  }

  BaseTemporal base_;
  std::int64_t jefe_id_ = 0, ana_id_ = 0;
};

}  // namespace bruvela::pruebas
