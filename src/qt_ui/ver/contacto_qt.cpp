/*
 * Builds the modal contact window from three settings read once at construction, and opens or
 * copies the ones that hold a usable address. The same two checks, a web address parse and a
 * simple mail test, decide both which buttons are shown and what a click does, so a visible button
 * has something to act on. The optional animation is owned by the window and is stopped both when
 * the dialog finishes and when it is destroyed. A static object at the end registers the window
 * under its key.
 */
#include "qt_ui/ver/contacto_qt.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <stdexcept>

#include "nucleo/claves_config.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/rutas.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/kit/iconos_qt.h"
#include "qt_ui/kit/registro_dialogos_qt.h"
#include "qt_ui/reportes/archivo_reporte_qt.h"

namespace bruvela {

namespace {

// A failed read is noted and becomes an empty text, which later hides that channel, so one
// unreadable setting does not keep the window from opening.
QString ajuste(Database& db, const QString& clave) {
  try {
    return db.get_config(clave).trimmed();
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("contacto"), e, QStringLiteral("No se pudo leer ") + clave);
    return {};
  }
}

// Solo direcciones web: un ajuste con otra cosa (un archivo, un programa) no se abre.
std::optional<QUrl> direccion_web(const QString& texto) {
  if (texto.isEmpty()) return std::nullopt;
  const QUrl url(texto, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) return std::nullopt;
  return url;
}

// A filter on form, not a full address check: "a@b" passes, "ana b@c" does not.
bool es_correo(const QString& c) {
  return !c.isEmpty() && c.contains(QLatin1Char('@')) && !c.contains(QLatin1Char(' '));
}

// `que` lands in the middle of the sentence after "configurada", so it must be a feminine noun
// phrase with its article.
void nada_que_abrir(QWidget* padre, const QString& que) {
  showinfo(QStringLiteral("Contacto"),
           QStringLiteral("Este equipo no tiene configurada %1 del fabricante, así que no "
                          "hay nada que abrir.")
               .arg(que),
           padre);
}

}  // namespace

// db is used only during construction and is not kept, so a setting changed while the window is
// open does not show in it.
DialogoContacto::DialogoContacto(QWidget* padre, Database& db)
    : QDialog(padre),
      sitio_(ajuste(db, CLAVE_SITIO_FABRICANTE)),
      correo_(ajuste(db, CLAVE_CORREO_FABRICANTE)),
      facebook_(ajuste(db, CLAVE_FACEBOOK_FABRICANTE)) {
  setWindowTitle(QStringLiteral("Contacto"));
  poner_icono_ventana(this, QStringLiteral("📞"));
  setModal(true);
  setMinimumWidth(460);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->addWidget(crear_encabezado(QStringLiteral("📞"), QStringLiteral("Contacto"), this));
  auto* cuerpo = new QVBoxLayout;
  cuerpo->setContentsMargins(20, 14, 20, 16);
  cuerpo->setSpacing(0);
  raiz->addLayout(cuerpo, 1);

  const QString ruta_video = QDir(rutas::BASE_DIR()).filePath(ARCHIVO_VIDEO);
  if (QFileInfo(ruta_video).isFile()) {
    auto* movie = new QMovie(ruta_video, QByteArray(), this);
    // frameCount() is 0 when the format cannot tell its number of frames; such a file is dropped
    // like an invalid one.
    if (movie->isValid() && movie->frameCount() != 0) {
      movie->setCacheMode(QMovie::CacheAll);
      movie->setScaledSize(QSize(ANCHO_VIDEO, ANCHO_VIDEO));
      // En bucle aunque el archivo diga otra cosa.
      connect(movie, &QMovie::finished, movie, &QMovie::start);
      video = new QLabel(this);
      video->setObjectName(QStringLiteral("video"));
      video->setAlignment(Qt::AlignCenter);
      video->setMovie(movie);
      cuerpo->addWidget(video, 0, Qt::AlignHCenter);
      cuerpo->addSpacing(16);
      // Set only once the movie has been accepted, so a null pointer means there is nothing to
      // stop.
      animacion = movie;
      movie->start();
    } else {
      // Deleted right away; as a child of the window it would otherwise stay in memory until the
      // window is destroyed.
      delete movie;
    }
  }

  const FormaBoton forma{.alto = 36};
  const std::optional<QUrl> web = direccion_web(sitio_);
  boton_sitio = crear_boton(QStringLiteral("🌐  %1").arg(web ? web->host() : QStringLiteral("Sitio web")), PRIMARIO(),
                            QStringLiteral("white"), this, forma);
  cuerpo->addWidget(boton_sitio);
  cuerpo->addSpacing(8);
  boton_correo = crear_boton(QStringLiteral("✉  %1").arg(correo_.isEmpty() ? QStringLiteral("Correo") : correo_),
                             FONDO_ALT, TEXTO_NEUTRO, this, forma);
  cuerpo->addWidget(boton_correo);
  copiado = crear_etiqueta(QString(), "ayuda", this);
  copiado->setStyleSheet(QStringLiteral("color: %1;").arg(EXITO));
  copiado->setAlignment(Qt::AlignCenter);
  copiado->hide();
  cuerpo->addWidget(copiado);
  cuerpo->addSpacing(8);
  boton_facebook =
      crear_boton(QStringLiteral("Síguenos en Facebook"), AZUL_FACEBOOK, QStringLiteral("white"), this, forma);
  cuerpo->addWidget(boton_facebook);
  // Un canal sin dirección no se ofrece: su botón no abriría nada.
  boton_sitio->setVisible(web.has_value());
  boton_correo->setVisible(es_correo(correo_));
  boton_facebook->setVisible(direccion_web(facebook_).has_value());
  sin_datos = crear_etiqueta(QStringLiteral("Este equipo todavía no tiene los datos de contacto del fabricante."),
                             "ayuda", this);
  sin_datos->setWordWrap(true);
  sin_datos->setAlignment(Qt::AlignCenter);
  // isHidden() and not isVisible(): the window is not on screen yet, so isVisible() would be false
  // for the three buttons and this notice would appear every time.
  sin_datos->setVisible(boton_sitio->isHidden() && boton_correo->isHidden() && boton_facebook->isHidden());
  cuerpo->addWidget(sin_datos);
  cuerpo->addStretch(1);
  cuerpo->addSpacing(12);
  boton_cerrar = crear_boton(QStringLiteral("Cerrar"), FONDO_ALT, TEXTO_NEUTRO, this, forma);
  cuerpo->addWidget(boton_cerrar);

  connect(boton_sitio, &QPushButton::clicked, this, [this] { abrir_sitio(); });
  connect(boton_correo, &QPushButton::clicked, this, [this] { copiar_correo(); });
  connect(boton_facebook, &QPushButton::clicked, this, [this] { abrir_facebook(); });
  connect(boton_cerrar, &QPushButton::clicked, this, &QDialog::reject);

  setStyleSheet(hoja_de(padre));
}

// Covers a window destroyed without going through done(). The movie is a child, and children are
// deleted after this body, so the pointer is still good here.
DialogoContacto::~DialogoContacto() { detener_animacion(); }

// Accepting, rejecting and closing the visible window all end up here. Nothing restarts the movie
// if the same object is shown again.
void DialogoContacto::done(int resultado) {
  detener_animacion();
  QDialog::done(resultado);
}

void DialogoContacto::detener_animacion() {
  // stop() does not emit finished, so the loop connection does not start the movie again.
  if (animacion) animacion->stop();
}

void DialogoContacto::abrir_sitio() {
  // Checked again because the method is public and can be called while its button is hidden.
  if (auto url = direccion_web(sitio_))
    abrir_enlace(*url);
  else
    nada_que_abrir(this, QStringLiteral("la dirección del sitio"));
}

void DialogoContacto::copiar_correo() {
  if (!es_correo(correo_)) {
    nada_que_abrir(this, QStringLiteral("la dirección de correo"));
    return;
  }
  QGuiApplication::clipboard()->setText(correo_);
  // Solo se dice que se copió: la computadora de la caja puede no tener programa de correo.
  copiado->setText(QStringLiteral("Dirección copiada al portapapeles"));
  copiado->show();
  // Built in parts so that a "?" or "#" in the address stays in it instead of starting a query or
  // a fragment.
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(correo_);
  abrir_enlace(url);
}

void DialogoContacto::abrir_facebook() {
  if (auto url = direccion_web(facebook_))
    abrir_enlace(*url);
  else
    nada_que_abrir(this, QStringLiteral("la página de Facebook"));
}

namespace {
// The dialog lives on the stack of the lambda, so it is destroyed as soon as ejecutar returns.
const RegistroDeDialogo registro{QStringLiteral("contacto"), [](const ContextoDialogo& ctx) {
                                   DialogoContacto d(ctx.padre, ctx.db);
                                   ejecutar(d);
                                   return false;
                                 }};
}  // namespace

}  // namespace bruvela
