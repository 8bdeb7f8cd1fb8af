/*
 * Shows the audit log as a searchable table and exports the rows on screen as a report.
 * PantallaTabla drives the page: it asks the overrides here for the columns, the rows that match
 * the search, the buttons and the footer. Exporting does not query the log again; it takes the
 * rows held by the model and labels them with the current search text. The action labels come from
 * one map, used by both the table and the report, so the two agree. The object at the end
 * registers the page along with the factory that creates it.
 */
#include "qt_ui/reportes/auditoria_qt.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/registro_paginas_qt.h"
#include "qt_ui/reportes/archivo_reporte_qt.h"
#include "qt_ui/reportes/reporte_salida_qt.h"
#include "reportes/reporte_tablas.h"

namespace bruvela {

namespace {

const QString RAYA = QStringLiteral("—");

// The footer in texto_pie() spells out "500" in its text, so both have to change together.
constexpr int LIMITE_AUDITORIA = 500;

}  // namespace

const std::map<QString, QString>& ETIQUETAS_ACCION() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const std::map<QString, QString> etiquetas{
      {QStringLiteral("EDITAR_PRODUCTO"), QStringLiteral("Editar producto")},
      {QStringLiteral("ELIMINAR_PRODUCTO"), QStringLiteral("Eliminar producto")},
      {QStringLiteral("EDITAR_VARIANTE"), QStringLiteral("Editar tamaño/sabor")},
      {QStringLiteral("ELIMINAR_VARIANTE"), QStringLiteral("Eliminar tamaño/sabor")},
      {QStringLiteral("AGREGAR_PROMOCION"), QStringLiteral("Agregar promoción")},
      {QStringLiteral("ELIMINAR_PROMOCION"), QStringLiteral("Eliminar promoción")},
      {QStringLiteral("EDITAR_EMPLEADO"), QStringLiteral("Editar empleado")},
      {QStringLiteral("ELIMINAR_EMPLEADO"), QStringLiteral("Eliminar empleado")},
      {QStringLiteral("ELIMINAR_EMPLEADO_PERMANENTE"), QStringLiteral("Eliminar empleado (permanente)")},
      {QStringLiteral("EDITAR_PERMISOS"), QStringLiteral("Editar permisos de cajero")},
      {QStringLiteral("ELIMINAR_CLIENTE"), QStringLiteral("Eliminar cliente")},
      {QStringLiteral("ELIMINAR_PROVEEDOR"), QStringLiteral("Eliminar proveedor")},
      {QStringLiteral("ELIMINAR_LISTA_COMPRA"), QStringLiteral("Eliminar lista de compra")},
      {QStringLiteral("ELIMINAR_RESPALDO"), QStringLiteral("Eliminar respaldo")},
      {QStringLiteral("ELIMINAR_AUDITORIA_ANTIGUA"), QStringLiteral("Eliminar auditoría antigua")},
      {QStringLiteral("OPTIMIZAR_BD"), QStringLiteral("Optimizar base de datos")},
      {QStringLiteral("BORRAR_HISTORIAL"), QStringLiteral("Borrar historial (empezar de cero)")},
      {QStringLiteral("FALTANTE_CAJA"), QStringLiteral("Faltante en el corte de caja")},
      {QStringLiteral("ACTUALIZAR_ESTADO_PEDIDO"), QStringLiteral("Actualizar estado de pedido especial")},
      {QStringLiteral("APP_MOVIL"), QStringLiteral("Desde Bruvela Móvil")},
  };
  return etiquetas;
}

QString etiqueta_accion(const QString& codigo) {
  // This check has to come before the lookup: an empty code is not in the map, and the fallback
  // below would return the empty text itself, leaving a blank cell.
  if (codigo.isEmpty()) return RAYA;
  const auto& e = ETIQUETAS_ACCION();
  const auto it = e.find(codigo);
  return it == e.end() ? codigo : it->second;
}

TabAuditoria::TabAuditoria(Database& db, ObtenerEmpleado empleado_getter, bool oscuro, QWidget* parent)
    : PantallaTabla(db, std::move(empleado_getter), oscuro, parent) {
  // Called from this constructor because virtual calls made while the base class is still being
  // built would not reach the overrides of this class.
  construir();
}

QString TabAuditoria::titulo() const { return QStringLiteral("🔍  Auditoría"); }
QString TabAuditoria::ayuda_busqueda() const { return QStringLiteral("(empleado, acción o detalle)"); }

// The action column sorts by its translated label in lower case, not by the stored code, so the
// order matches what the user reads: "ACTUALIZAR_ESTADO_PEDIDO" sorts as "actualizar estado de
// pedido especial". An unknown code sorts by its own text, also in lower case.
std::vector<Columna> TabAuditoria::columnas() {
  return {
      Columna{.etiqueta = QStringLiteral("Fecha"),
              .dibujar = [](const Fila& f) { return texto_o_vacio(f, "fecha"); },
              .ancho = 180,
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Empleado"),
              .dibujar = [](const Fila& f) { return texto_o_raya(f, "empleado_usuario"); },
              .ancho = 160,
              .ordenar = orden_en_minusculas("empleado_usuario"),
              .centrada = true},
      // Que quepa entera la etiqueta más larga ("Actualizar estado de pedido especial") a 1126 px.
      Columna{
          .etiqueta = QStringLiteral("Acción"),
          .dibujar = [](const Fila& f) { return etiqueta_accion(texto_o_vacio(f, "accion")); },
          .ancho = 300,
          .ordenar = [](const Fila& f) { return ClaveOrden(etiqueta_accion(texto_o_vacio(f, "accion")).toLower()); },
          .centrada = true},
      Columna{.etiqueta = QStringLiteral("Detalle"),
              .dibujar = [](const Fila& f) { return texto_o_raya(f, "detalle"); },
              .ancho = 480,
              .ordenar = orden_en_minusculas("detalle")},
  };
}

std::vector<Fila> TabAuditoria::buscar(const QString& texto) {
  const QString t = texto.trimmed();
  try {
    // A search of nothing but spaces becomes nullopt, which means no text filter, instead of a
    // search for an empty text.
    return db.listar_auditoria(std::nullopt, std::nullopt, t.isEmpty() ? std::nullopt : std::optional<QString>(t),
                               LIMITE_AUDITORIA);
  } catch (const std::runtime_error& e) {
    // A failed read is noted and leaves the table empty; the exception does not travel up into the
    // code that was refreshing the page.
    anotar_falla(QStringLiteral("auditoría"), e);
    return {};
  }
}

void TabAuditoria::poner_botones(QHBoxLayout* b) {
  boton_exportar =
      boton(QStringLiteral("📄 Exportar"), PRIMARIO(), QStringLiteral("white"), std::nullopt, [this] { exportar(); });
  b->addWidget(boton_exportar);
}

QString TabAuditoria::texto_pie(const std::vector<Fila>& filas) {
  // Reaching the limit is the only sign that older rows may have been left out, so 500 rows give
  // the notice and 499 give the plain count.
  if (filas.size() >= static_cast<std::size_t>(LIMITE_AUDITORIA))
    return QStringLiteral("Se muestran los 500 movimientos más recientes. Usa la búsqueda para acotar.");
  return QStringLiteral("%1 movimiento(s) registrado(s).").arg(filas.size());
}

QString TabAuditoria::texto_filtro() const {
  const QString t = busqueda ? busqueda->text().trimmed() : QString();
  return t.isEmpty() ? QStringLiteral("Todo el historial") : QStringLiteral("Búsqueda: \"%1\"").arg(t);
}

void TabAuditoria::exportar() {
  std::shared_ptr<DocumentoReporte> imagen;
  try {
    // En el orden en que se leyeron, no en el de la pantalla.
    imagen = generar_auditoria_imagen(nombre_negocio(db), texto_filtro(), modelo->filas(), ETIQUETAS_ACCION(),
                                      OpcionesReporte{.logo_path = logo_del_reporte(db)});
  } catch (const std::runtime_error& e) {
    // Building and showing have separate try blocks so that the user learns which of the two
    // failed. The return matters: without it, mostrar_reporte would receive a null document.
    showerror(QStringLiteral("No se pudo armar el reporte"), mensaje_de(e), this);
    return;
  }
  try {
    mostrar_reporte(this, db, imagen, QStringLiteral("auditoria_%1.pdf").arg(sello_de_tiempo()));
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo mostrar el reporte"), mensaje_de(e), this);
  }
}

namespace {

const RegistroDePagina registro{{
    .ident = QStringLiteral("auditoria"),
    .etiqueta = QStringLiteral("🔍 Auditoría"),
    .grupo = QStringLiteral("administracion"),
    .orden = 30,
    .permiso = QStringLiteral("admin"),
    .ayuda =
        QStringLiteral("Quién hizo qué y cuándo. Aquí queda lo que se borra, lo que se cambia de precio y quién lo "
                       "hizo."),
    .fabrica = [](const ContextoPagina& ctx) -> QWidget* {
      // The getter is copied and captured by value because the page calls it long after the
      // factory has returned, when ctx may no longer exist. An empty getter gives nullopt instead
      // of being called, which would throw.
      auto getter = ctx.empleado_getter;
      // No parent is passed, so the new page belongs to whoever called the factory until it is
      // placed in another widget.
      return new TabAuditoria(
          ctx.db,
          [getter]() -> std::optional<QString> { return getter ? std::optional<QString>(getter()) : std::nullopt; },
          ctx.oscuro);
    },
}};

}  // namespace

}  // namespace bruvela
