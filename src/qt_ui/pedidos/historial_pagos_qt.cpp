/*
 * Shows the payments of the orders in a filterable table with a totals line, and exports them as a
 * report. Data moves in two stages: cargar reads the store into leidos_, then dibujar narrows that
 * by client into mostrados_ and fills the table and footer from it. Changing a date control reads
 * the store again, while typing in the search box only redraws. The export does not reuse those
 * lists; it passes the same filters to a reader that goes back to the store.
 */
#include "qt_ui/pedidos/historial_pagos_qt.h"

#include "nucleo/utilidades.h"

#include <set>

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/numeros.h"
#include "nucleo/reloj.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/reportes/reporte_salida_qt.h"
#include "reportes/reporte_tablas.h"

namespace bruvela {

namespace {

// Used both for what the date fields show and for the text sent to the store and the report, so
// changing it alters the query as well as the display.
const QString FORMATO_FECHA = QStringLiteral("yyyy-MM-dd");

QDateEdit* campo_fecha(const QDate& fecha, QWidget* padre) {
  auto* c = new QDateEdit(fecha, padre);
  c->setCalendarPopup(true);
  c->setDisplayFormat(FORMATO_FECHA);
  return c;
}

// Each field name here has to match one written by fila_de_pago_reporte, which builds the rows in
// dibujar. Cells and sort keys are separate functions, so a column can show one thing and sort by
// another.
std::vector<Columna> columnas() {
  // Sort key without case, so "ana" and "Ana" fall together. A missing value sorts as empty text,
  // not as the dash that o_raya draws for it.
  auto minusculas = [](const char* c) {
    return [c = QString::fromLatin1(c)](const Fila& f) {
      return ClaveOrden(f.texto_opt(c).value_or(QString()).toLower());
    };
  };
  auto o_raya = [](const char* c) {
    return [c = QString::fromLatin1(c)](const Fila& f) {
      auto t = f.texto_opt(c);
      return (t && !t->isEmpty()) ? *t : QStringLiteral("—");
    };
  };
  // The cell shows formatted money but sorts by the number itself: as plain text 1000 would come
  // before 90.
  auto dinero = [](const char* etiqueta, const char* c, int ancho) {
    const QString campo = QString::fromLatin1(c);
    return Columna{.etiqueta = QString::fromUtf8(etiqueta),
                   .dibujar = [campo](const Fila& f) { return formato_moneda(f.real(campo)); },
                   .ancho = ancho,
                   .ordenar = [campo](const Fila& f) { return ClaveOrden(f.real(campo)); },
                   .centrada = true};
  };
  return {
      Columna{.etiqueta = QStringLiteral("Fecha"),
              .dibujar = [](const Fila& f) { return f.texto("fecha"); },
              .ancho = 150,
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Cliente"),
              .dibujar = o_raya("cliente"),
              .ancho = 180,
              .ordenar = minusculas("cliente")},
      Columna{.etiqueta = QStringLiteral("Pedido"),
              .dibujar = [](const Fila& f) { return formato_folio(f.entero("venta_id")); },
              .ancho = 90,
              .ordenar = [](const Fila& f) { return ClaveOrden(static_cast<long long>(f.entero("venta_id"))); },
              .centrada = true},
      Columna{.etiqueta = QStringLiteral("Origen"),
              .dibujar = [](const Fila& f) { return f.texto("origen"); },
              .ancho = 110,
              .centrada = true},
      dinero("Monto", "monto", 110),
      dinero("Total de la orden", "venta_total", 140),
      dinero("Le resta", "saldo_pendiente", 110),
      Columna{.etiqueta = QStringLiteral("Quién cobró"),
              .dibujar = o_raya("empleado_usuario"),
              .ancho = 130,
              .ordenar = minusculas("empleado_usuario"),
              .centrada = true},
  };
}

}  // namespace

// Both sides go through plegar_busqueda, so the match is on folded text and anywhere in the name:
// " ana " finds "Ana" and also "Mariana". A payment with no client is compared as empty text, so
// it appears only when the search is empty. The result is a copy in the order received.
std::vector<PagoDePedido> pagos_del_cliente(const std::vector<PagoDePedido>& pagos, const QString& texto) {
  const QString buscado = plegar_busqueda(texto.trimmed());
  if (buscado.isEmpty()) return pagos;
  std::vector<PagoDePedido> r;
  for (const PagoDePedido& p : pagos)
    if (plegar_busqueda(p.cliente.value_or(QString())).contains(buscado)) r.push_back(p);
  return r;
}

// Payments add up row by row, but the debt adds up per order. With payments of 100 and 50 on order
// 7, which still owes 80, and one of 30 on order 8, which owes nothing, the line reports 3
// payments, 180 collected and 80 owed. An empty list gives zeros.
QString pie_de_pagos(const std::vector<PagoDePedido>& pagos) {
  double cobrado = 0;
  double adeudo = 0;
  std::set<std::int64_t> ordenes;
  for (const PagoDePedido& p : pagos) {
    cobrado += p.monto;
    // Cada renglón de una orden trae el mismo saldo de ahora: se suma una vez.
    if (ordenes.insert(p.venta_id).second) adeudo += p.saldo_pendiente;
  }
  return QStringLiteral("%1 pago(s) · Cobrado: $%2 · Resta de adeudo: $%3")
      .arg(pagos.size())
      .arg(formato_miles(cobrado), formato_miles(adeudo));
}

DialogoHistorialPagosGlobal::DialogoHistorialPagosGlobal(QWidget* parent, Database& db)
    : DialogoQueCabe(parent), db_(db) {
  setWindowTitle(QStringLiteral("Historial de pagos"));
  poner_icono_ventana(this, QStringLiteral("📜"));
  setMinimumSize(1000, 520);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("📜"), QStringLiteral("Historial de pagos"), this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(20, 16, 20, 16);
  cuerpo->setSpacing(8);
  raiz->addLayout(cuerpo, 1);

  auto* filtros = new QHBoxLayout;
  filtros->setSpacing(8);
  filtros->addWidget(crear_etiqueta(QStringLiteral("Buscar cliente:"), "etiqueta", this));
  busqueda = new QLineEdit(this);
  busqueda->setPlaceholderText(QStringLiteral("Nombre del cliente…"));
  filtros->addWidget(busqueda, 1);
  filtrar_por_fecha = new QCheckBox(QStringLiteral("Filtrar por fecha"), this);
  filtros->addWidget(filtrar_por_fecha);
  const QDate hoy = db_.ahora().date();
  // The range starts one month back from the date of db_.ahora(). When the earlier month is
  // shorter, addMonths lands on its last day: from 31 March it goes to 28 February, or 29 in a
  // leap year.
  desde = campo_fecha(hoy.addMonths(-1), this);
  hasta = campo_fecha(hoy, this);
  filtros->addWidget(desde);
  filtros->addWidget(hasta);
  boton_ver_todo = crear_boton(QStringLiteral("Ver todo"), FONDO_ALT, TEXTO_NEUTRO, this);
  filtros->addWidget(boton_ver_todo);
  cuerpo->addLayout(filtros);

  modelo = new ModeloTabla(columnas(), {}, {}, {}, this);
  auto [vista, orden] = armar_tabla(modelo, {}, this);
  tabla = vista;
  proxy = orden;
  cuerpo->addWidget(tabla, 1);

  pie = crear_etiqueta(QString(), "etiqueta", this);
  cuerpo->addWidget(pie);

  cuerpo->addSpacing(4);  // con el espaciado del cuerpo, 12 px sobre los botones
  auto* botones = new QHBoxLayout;
  botones->setSpacing(8);
  boton_exportar = crear_boton(QStringLiteral("📄 Exportar"), PRIMARIO(), QStringLiteral("white"), this);
  botones->addWidget(boton_exportar);
  botones->addStretch(1);
  boton_cerrar = crear_boton(QStringLiteral("Cerrar"), FONDO_ALT, TEXTO_NEUTRO, this);
  botones->addWidget(boton_cerrar);
  cuerpo->addLayout(botones);

  // The signals are connected once the controls hold their starting values, so building the dialog
  // triggers no reads. Typing calls dibujar and works on leidos_; the checkbox and the dates call
  // cargar because they change what has to be read.
  connect(busqueda, &QLineEdit::textChanged, this, [this] { dibujar(); });
  connect(filtrar_por_fecha, &QCheckBox::toggled, this, [this] { cargar(); });
  connect(desde, &QDateEdit::dateChanged, this, [this] { cargar(); });
  connect(hasta, &QDateEdit::dateChanged, this, [this] { cargar(); });
  connect(boton_ver_todo, &QPushButton::clicked, this, [this] { ver_todo(); });
  connect(boton_exportar, &QPushButton::clicked, this, [this] { exportar(); });
  connect(boton_cerrar, &QPushButton::clicked, this, &QDialog::accept);

  // First read, placed after the table and the footer exist because dibujar writes to both. It
  // also leaves the date fields disabled, since the checkbox starts unchecked.
  cargar();
  setStyleSheet(hoja_de(parent));
  // Con la hoja puesta el relleno del campo se come el último dígito: la fecha entera, más su flecha.
  for (QDateEdit* c : {desde, hasta}) {
    // Polishing applies the style sheet's font now; without it the width below could be measured
    // with the font from before the sheet.
    c->ensurePolished();
    c->setMinimumWidth(c->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 64);
  }
  // Con menos ancho la fecha con su hora ya no cabe en su columna; al mostrarse se ajusta a la pantalla.
  resize(1280, 620);
}

// The date fields follow the checkbox on each load, so they can be edited only while they count.
// The call without arguments is the one that reads with no date range.
void DialogoHistorialPagosGlobal::cargar() {
  const bool con_fechas = filtrar_por_fecha->isChecked();
  desde->setEnabled(con_fechas);
  hasta->setEnabled(con_fechas);
  try {
    if (con_fechas)
      leidos_ = db_.historial_abonos(desde->date().toString(FORMATO_FECHA), hasta->date().toString(FORMATO_FECHA));
    else
      leidos_ = db_.historial_abonos();
  } catch (const std::runtime_error& e) {
    // Una lectura fallida no muestra pagos, y lo dice.
    anotar_falla(QStringLiteral("pedidos"), e, QStringLiteral("No se pudieron leer los pagos"));
    // When the read throws, the assignment never happens and leidos_ would still hold the previous
    // result, which dibujar would then show under the new filter.
    leidos_.clear();
    showerror(QStringLiteral("No se pudieron leer los pagos"),
              QStringLiteral("La lista queda vacía hasta que se puedan leer.\n\n%1").arg(mensaje_de(e)), this);
  }
  // Also reached after a failed read, so the table and the totals are emptied together.
  dibujar();
}

// mostrados_ is renewed first, and the table and the footer are both built from it, so the totals
// always match the rows on screen.
void DialogoHistorialPagosGlobal::dibujar() {
  mostrados_ = pagos_del_cliente(leidos_, busqueda->text());
  std::vector<Fila> filas;
  filas.reserve(mostrados_.size());
  for (const PagoDePedido& p : mostrados_) filas.push_back(fila_de_pago_reporte(p));
  modelo->poner(std::move(filas));
  pie->setText(pie_de_pagos(mostrados_));
}

void DialogoHistorialPagosGlobal::ver_todo() {
  {
    // Una sola lectura al final, no una por cada control que cambia.
    const QSignalBlocker b1(busqueda);
    // With its signals blocked, unchecking the box does not run cargar by itself. The blockers end
    // with the inner block, and the cargar after it reads once and also disables the dates, which
    // keep their values.
    const QSignalBlocker b2(filtrar_por_fecha);
    busqueda->clear();
    filtrar_por_fecha->setChecked(false);
  }
  cargar();
}

// The filter text printed on the report is built from the same controls as the query. Searching
// "ana" with the date box off gives: Cliente: "ana"  ·  Todas las fechas.
void DialogoHistorialPagosGlobal::exportar() {
  QStringList filtro;
  const QString texto = busqueda->text().trimmed();
  if (!texto.isEmpty()) filtro << QStringLiteral("Cliente: \"%1\"").arg(texto);
  if (filtrar_por_fecha->isChecked())
    filtro << QStringLiteral("Del %1 al %2")
                  .arg(desde->date().toString(FORMATO_FECHA), hasta->date().toString(FORMATO_FECHA));
  else
    filtro << QStringLiteral("Todas las fechas");
  // These stay empty when the date box is off, matching the "Todas las fechas" label; otherwise
  // they carry the same two dates that cargar uses.
  std::optional<QString> inicio, fin;
  if (filtrar_por_fecha->isChecked()) {
    inicio = desde->date().toString(FORMATO_FECHA);
    fin = hasta->date().toString(FORMATO_FECHA);
  }
  std::shared_ptr<DocumentoReporte> imagen;
  try {
    // El reporte lee los pagos del almacén de a una página: un año de pagos no se tiene entero.
    imagen = generar_historial_abonos_imagen(nombre_negocio(db_), filtro.join(QStringLiteral("  ·  ")),
                                             std::make_unique<PagosDelPeriodo>(db_, inicio, fin, texto),
                                             OpcionesReporte{.logo_path = logo_del_reporte(db_)});
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo armar el reporte"), mensaje_de(e), this);
    // Leaving here keeps the empty imagen from reaching mostrar_reporte.
    return;
  }
  mostrar_reporte(this, db_, imagen, QStringLiteral("historial_pagos_%1.pdf").arg(sello_de_tiempo()));
}

}  // namespace bruvela
