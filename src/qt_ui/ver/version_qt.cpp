/*
 * Shows the installed version and looks for a newer one on a detached thread, so the interface
 * keeps responding. buscar takes a new number, the thread runs the query and queues al_llegar on
 * the window's thread, and only the answer carrying the current number goes on to
 * pintar_resultado, which keeps the address that descargar tries first. Window and thread share a
 * small block guarded by a mutex and held by shared_ptr, so either can end first and the other
 * still has valid memory.
 */
#include "qt_ui/ver/version_qt.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <stdexcept>
#include <thread>

#include "nucleo/errores.h"
#include "nucleo/numeros.h"
#include "nucleo/rutas.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/kit/registro_dialogos_qt.h"
#include "qt_ui/reportes/archivo_reporte_qt.h"
#include "reportes/paginas_ver.h"
#include "servicios/buscador_actualizaciones.h"
#include "servicios/catalogo_versiones.h"

namespace bruvela {

namespace {

// The published weight may come as a number or as text. Text is taken out directly because dump()
// would leave its quotes on; other kinds are shown as their JSON.
QString texto_peso(const Json& p) {
  if (p.is_number()) return texto_real(p.get<double>());
  if (p.is_string()) return QString::fromStdString(p.get<std::string>());
  return QString::fromStdString(p.dump());
}

}  // namespace

// The settings are read here, on the calling thread. The lambda keeps its own values and not db,
// so the search thread does not touch the database.
DialogoVersion::DialogoVersion(QWidget* padre, Database& db, bool buscar_ya)
    : DialogoVersion(
          padre,
          [catalogo = version::en_el_sitio(version::sitio_del_fabricante(db), version::RUTA_CATALOGO),
           descargas = version::en_el_sitio(version::sitio_del_fabricante(db), version::RUTA_PAGINA_DESCARGAS)] {
            return version::consultar_ultima_version(catalogo, version::ID_SISTEMA, descargas);
          },
          version::en_el_sitio(version::sitio_del_fabricante(db), version::RUTA_PAGINA_DESCARGAS), buscar_ya) {}

DialogoVersion::DialogoVersion(QWidget* padre, Consulta consultar, QString pagina_descargas, bool buscar_ya)
    : QDialog(padre),
      consultar_(std::move(consultar)),
      pagina_descargas_(std::move(pagina_descargas)),
      buzon_(std::make_shared<Buzon>()) {
  // No lock is needed because no thread has the block yet. It must be set before buscar(), since
  // the thread drops its answer when this pointer is null.
  buzon_->dialogo = this;
  setWindowTitle(QStringLiteral("Versión"));
  poner_icono_ventana(this, QStringLiteral("ℹ"));
  setModal(true);
  setMinimumWidth(420);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(40, 28, 40, 22);
  raiz->setSpacing(0);
  raiz->setAlignment(Qt::AlignHCenter);

  logo = new QLabel(this);
  logo->setObjectName(QStringLiteral("logo_fabricante"));
  logo->setAlignment(Qt::AlignCenter);
  const QPixmap imagen(ruta_logo_quorvex());
  // A missing or unreadable file gives a null pixmap, and the name is written in place of the
  // logo.
  if (!imagen.isNull()) {
    logo->setPixmap(imagen.scaledToWidth(260, Qt::SmoothTransformation));
    logo->setStyleSheet(
        QStringLiteral("QLabel#logo_fabricante { background: white; border-radius: 10px; padding: 14px; }"));
  } else {
    logo->setText(QStringLiteral("Quorvex"));
    logo->setStyleSheet(
        QStringLiteral("QLabel#logo_fabricante { color: %1; font-size: 16pt; font-weight: 600; }").arg(PRIMARIO()));
  }
  raiz->addWidget(logo, 0, Qt::AlignHCenter);
  raiz->addSpacing(16);

  auto* numero = new QLabel(QStringLiteral("Versión %1").arg(version::VERSION), this);
  numero->setObjectName(QStringLiteral("numero_version"));
  numero->setAlignment(Qt::AlignCenter);
  numero->setStyleSheet(QStringLiteral("QLabel#numero_version { font-weight: 600; }"));
  raiz->addWidget(numero);
  QLabel* sistema = crear_etiqueta(QStringLiteral("Sistema de Bruvela"), "ayuda", this);
  sistema->setAlignment(Qt::AlignCenter);
  raiz->addWidget(sistema);
  raiz->addSpacing(14);

  estado = crear_etiqueta(QString(), "ayuda", this);
  estado->setWordWrap(true);
  estado->setAlignment(Qt::AlignCenter);
  // Los textos del catálogo vienen de fuera: se muestran como texto llano.
  estado->setTextFormat(Qt::PlainText);
  raiz->addWidget(estado);
  raiz->addSpacing(8);

  const FormaBoton forma{.alto = 36};
  boton_descargar =
      crear_boton(QStringLiteral("⬇  Descargar la nueva versión"), EXITO, QStringLiteral("white"), this, forma);
  boton_descargar->hide();
  raiz->addWidget(boton_descargar);
  raiz->addSpacing(6);
  boton_buscar = crear_boton(QStringLiteral("Buscar actualizaciones"), FONDO_ALT, TEXTO_NEUTRO, this, forma);
  raiz->addWidget(boton_buscar);
  raiz->addSpacing(10);
  boton_cerrar = crear_boton(QStringLiteral("Cerrar"), FONDO_ALT, TEXTO_NEUTRO, this, forma);
  raiz->addWidget(boton_cerrar);

  connect(boton_descargar, &QPushButton::clicked, this, [this] { descargar(); });
  connect(boton_buscar, &QPushButton::clicked, this, [this] { buscar(); });
  connect(boton_cerrar, &QPushButton::clicked, this, &QDialog::reject);

  setStyleSheet(hoja_de(padre));
  // Goes last because buscar() already uses the status label and the buttons.
  if (buscar_ya) buscar();
}

// The lock leaves two cases: the thread has already queued its answer, and Qt discards it along
// with the window, or it arrives later and finds the null pointer.
DialogoVersion::~DialogoVersion() {
  std::lock_guard<std::mutex> l(buzon_->mutex);
  buzon_->dialogo = nullptr;
  ++buzon_->trabajo;  // lo que siga en camino ya no cuenta
}

void DialogoVersion::buscar() {
  boton_descargar->hide();
  boton_buscar->hide();
  estado->setText(QStringLiteral("Buscando actualizaciones…"));
  long numero;
  {
    std::lock_guard<std::mutex> l(buzon_->mutex);
    // With two searches in flight, numbered 1 and 2, the answer to 1 finds trabajo at 2 and is
    // dropped, whichever arrives first.
    numero = ++buzon_->trabajo;
  }
  // Un hilo suelto, que no es de la ventana: cerrarla nunca destruye un hilo que sigue corriendo.
  std::thread([buzon = buzon_, consulta = consultar_, numero] {
    // The query runs without the lock; otherwise closing the window would have to wait for the
    // network.
    const version::ResultadoVersion r = version::consultar_a_salvo(consulta);
    // Held until the answer is queued, so the window cannot be destroyed between the pointer test
    // and the call.
    std::lock_guard<std::mutex> l(buzon->mutex);
    if (DialogoVersion* d = buzon->dialogo)
      QMetaObject::invokeMethod(
          d, [d, r, numero] { d->al_llegar(r, numero); }, Qt::QueuedConnection);
  }).detach();
}

// Runs on the window's thread, through its event queue, which is why it may touch widgets. An
// arrival is counted before the filter, so discarded answers count too.
void DialogoVersion::al_llegar(const version::ResultadoVersion& datos, long trabajo) {
  ++llegadas_;
  {
    std::lock_guard<std::mutex> l(buzon_->mutex);
    if (trabajo != buzon_->trabajo) return;
  }
  pintar_resultado(datos.ok, datos);
}

void DialogoVersion::pintar_resultado(bool exito, const version::ResultadoVersion& datos) {
  ++pintadas_;
  if (!exito) {
    estado->setText(datos.error.isEmpty() ? QStringLiteral("No se pudo consultar.") : datos.error);
    boton_descargar->hide();
  } else if (version::hay_version_nueva(version::VERSION, datos.version)) {
    // Written only in this branch, the same one that shows the download button.
    descarga_ = datos.url;
    QString peso;
    // Without a weight, or with a null one, the parentheses are left out; with 12.5 the message
    // ends in "(12.5 MB)".
    if (datos.peso_mb && !datos.peso_mb->is_null()) peso = QStringLiteral("  (%1 MB)").arg(texto_peso(*datos.peso_mb));
    // Both values go in a single arg() call, so a "%2" inside the published version is not taken
    // for a placeholder.
    estado->setText(QStringLiteral("Hay una versión nueva en la página: %1%2").arg(datos.version, peso));
    boton_descargar->show();
  } else {
    estado->setText(QStringLiteral("Tu sistema está actualizado."));
    boton_descargar->hide();
  }
  // Shown again after any outcome, so a failed search can be repeated.
  boton_buscar->show();
  // El aviso de dos renglones o el botón de descarga piden más alto que "Buscando…": la ventana crece.
  adjustSize();
}

void DialogoVersion::descargar() {
  // La dirección viene de la red: solo se abre si es https; si no, la página de descargas fija.
  const QUrl url(descarga_, QUrl::StrictMode);
  if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()) {
    abrir_enlace(url);
    return;
  }
  const QUrl pagina(pagina_descargas_, QUrl::StrictMode);
  // An empty setting or an address without a host, such as a bare path, ends in the notice below.
  if (!pagina_descargas_.isEmpty() && pagina.isValid() && !pagina.host().isEmpty()) {
    abrir_enlace(pagina);
    return;
  }
  showinfo(QStringLiteral("Descargar"),
           QStringLiteral("Este equipo no tiene configurada la página de descargas del fabricante, así que no hay "
                          "nada que abrir."),
           this);
}

namespace {
// buscar_ya keeps its default of true, so opening the window from here starts a search at once.
const RegistroDeDialogo registro{QStringLiteral("version"), [](const ContextoDialogo& ctx) {
                                   DialogoVersion d(ctx.padre, ctx.db);
                                   ejecutar(d);
                                   return false;
                                 }};
}  // namespace

}  // namespace bruvela
