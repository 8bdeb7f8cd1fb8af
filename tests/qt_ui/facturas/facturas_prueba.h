#pragma once

// Lo común de las pruebas de facturación: una base con su carpeta de claves y de facturas propias,
// un PAC guionado en 127.0.0.1 al que apuntan las dos direcciones, y ventas armadas a mano.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "nucleo/rutas.h"
#include "plataforma/proteccion_datos.h"
#include "qt_ui/cobros/proveedor_guionado.h"
#include "servicios/cfdi.h"
#include "servicios/cobros_comun.h"
#include "soporte/base_temporal.h"

namespace bruvela::pruebas {

inline const QString PDF_FALSO = QStringLiteral("%PDF-1.4\n1 0 obj\n<<>>\nendobj\n%%EOF\n");
inline const QString XML_FALSO =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><cfdi:Comprobante Version=\"4.0\"/>");

class ConFacturacion : public ::testing::Test {
 protected:
  void SetUp() override {
    plataforma::establecer_carpeta_claves(carpeta.filePath(QStringLiteral("claves")));
    rutas::establecer_base(carpeta.filePath(QStringLiteral("programa")));
    base->set_config(CLAVE_URL_FACTURAMA_SANDBOX, pac.url());
    base->set_config(CLAVE_URL_FACTURAMA_PRODUCCION, pac.url() + QStringLiteral("/produccion"));
  }
  void TearDown() override { plataforma::establecer_carpeta_claves(QString()); }

  // La cuenta del PAC guardada como la guarda su diálogo, y el código postal del negocio.
  void configurar(bool sandbox = true) {
    guardar_config(base.db(), CLAVE_CONFIG_FACTURACION,
                   Json{{"usuario", "caja@lavanderia.mx"}, {"contrasena", "Clave-Del-PAC"}, {"sandbox", sandbox}},
                   cfdi::CAMPOS_CIFRADOS_FACTURACION);
    base->set_config(CLAVE_CODIGO_POSTAL_NEGOCIO, QStringLiteral("64000"));
  }

  std::int64_t venta(double total, std::optional<std::int64_t> cliente_id = std::nullopt,
                     const QString& metodo = QStringLiteral("Efectivo"), double saldo = 0) {
    base->conn().ejecutar(
        "INSERT INTO ventas (fecha, total, costo_total, metodo_pago, cliente, cliente_id, saldo_pendiente) VALUES "
        "('2026-08-25 10:00:00', ?, 0, ?, NULL, ?, ?)",
        {total, metodo, cliente_id ? Valor(*cliente_id) : Valor(), saldo});
    return base->conn().consultar_uno("SELECT MAX(id) AS id FROM ventas", {})->entero("id");
  }

  void renglon(std::int64_t venta_id, std::optional<std::int64_t> variante_id, const QString& nombre, double cantidad,
               double precio, double subtotal) {
    base->conn().ejecutar(
        "INSERT INTO venta_detalle (venta_id, variante_id, nombre_producto, cantidad, precio_unitario, "
        "costo_unitario, subtotal) VALUES (?, ?, ?, ?, ?, 0, ?)",
        {venta_id, variante_id ? Valor(*variante_id) : Valor(), nombre, cantidad, precio, subtotal});
  }

  // Un producto con su propia clave de producto del SAT y sin clave de unidad; su variante.
  std::int64_t variante_con_clave(const QString& clave) {
    DatosProducto p;
    p.nombre = QStringLiteral("Suavizante 1 L");
    p.precio_venta = 45.5;
    p.precio_costo = 20;
    p.clave_prod_serv = clave;
    DatosVariante v;
    const auto pid = base->agregar_producto_con_variantes(p, {v});
    return base->listar_variantes_producto(pid).front().entero("id");
  }

  std::int64_t cliente(const QString& rfc, const QString& regimen, const QString& uso, const QString& cp) {
    DatosCliente c;
    c.nombre = QStringLiteral("María Gómez Alvarado");
    c.rfc = rfc;
    c.regimen_fiscal = regimen;
    c.uso_cfdi = uso;
    c.codigo_postal_fiscal = cp;
    return base->agregar_cliente(c);
  }

  // La respuesta del PAC a un timbrado, con su Id para bajar los documentos.
  static ServidorHttp::Respuesta timbre(const std::string& uuid = "6F1C2A4E-0000-4000-8000-00000000A1B2") {
    return json(201, R"({"Id": "cfdi-9", "Serie": "A", "Folio": "12", "Complement": {"TaxStamp": {"Uuid": ")" + uuid +
                         R"("}}})");
  }
  static ServidorHttp::Respuesta envuelto(const QString& contenido) {
    return json(
        200, R"({"ContentEncoding": "base64", "Content": ")" + contenido.toUtf8().toBase64().toStdString() + R"("})");
  }
  static ServidorHttp::Respuesta crudo(const QString& contenido, const char* tipo) {
    ServidorHttp::Respuesta r;
    r.cuerpo = contenido.toStdString();
    r.tipo = tipo;
    return r;
  }

  QTemporaryDir carpeta;
  BaseTemporal base;
  ProveedorGuionado pac;
};

}  // namespace bruvela::pruebas
