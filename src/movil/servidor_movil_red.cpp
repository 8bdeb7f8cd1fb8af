// El lado de la red del servidor del teléfono: aceptar, leer cada conexión al lado de las demás con
// sus límites, decidir la respuesta antes de leer el cuerpo y cerrar de modo que el teléfono alcance a
// leerla. Quien calla o gotea bytes solo se retiene a sí mismo.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#ifdef __linux__
#include <pthread.h>
#endif

#include "movil/peticion_http.h"
#include "movil/servidor_movil.h"
#include "nucleo/database.h"
#include "nucleo/errores.h"

namespace bruvela::movil {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using beast::error_code;
using Reloj_ = std::chrono::steady_clock;

namespace {

constexpr std::size_t TROZO = 16384;

std::string como_texto(const Json& j) {
  return escribir_json(j, FormatoJson{.solo_ascii = false, .ordenar_claves = false});
}

Json error_json(const QString& mensaje) { return Json{{"error", mensaje.toStdString()}}; }

}  // namespace

// Una conexión de un cliente: se lee con lecturas asíncronas, al lado de las demás, con sus propios
// plazos; lo que necesita la base se hace de una vez cuando la petición ya llegó entera.
struct ServidorMovil::Conexion : std::enable_shared_from_this<ServidorMovil::Conexion> {
  Conexion(Servicio& sv, tcp::socket socket);
  ~Conexion();

  void empezar() { seguir_encabezado(); }
  // Cierra sin contestar: lo que estuviera pendiente termina con error y la conexión se va.
  void cortar() {
    error_code ec;
    s.socket().close(ec);
  }

  // Una lectura de lo que haya, con el tiempo que queda; si el cliente cerró, calló o se acabó el
  // plazo, la conexión se corta sin respuesta.
  template <class Siguiente>
  void leer(std::size_t n, Siguiente siguiente) {
    s.expires_at(std::min(Reloj_::now() + limites().por_lectura, fin_peticion));
    s.async_read_some(asio::buffer(trozo.data(), std::min(n, trozo.size())),
                      [yo = shared_from_this(), siguiente](error_code ec, std::size_t k) mutable {
                        if (ec || k == 0) return yo->cortar();
                        siguiente(k);
                      });
  }

  void seguir_encabezado();
  void decidir();
  template <class Listo>
  void leer_cuerpo(Listo listo);
  void responder(int codigo, const Json& cuerpo);
  void cerrar(bool desaguar);
  void desaguar_mas();
  const LimitesServidor& limites() const;

  Servicio& servicio;
  beast::tcp_stream s;
  const Reloj_::time_point fin_peticion;
  std::array<char, TROZO> trozo{};
  std::string pendiente;
  std::size_t nuevos = 0;
  bool en_encabezado = true;  // lo que se desaloja primero cuando no cabe nadie más
  bool largo_ilegible = false;
  bool quedo_sin_leer = false;  // algo del cliente quedó sin leer: al cerrar hay que desaguar
  EncabezadoHttp enc;
  std::uint64_t largo = 0;
  std::string cuerpo;
  http::response<http::string_body> respuesta;
  Reloj_::time_point fin_desague{};
  std::size_t tirados = 0;
};

// El puerto abierto, las conexiones vivas y lo que el hilo necesita para servirlas. apagar() lo
// para desde otro hilo.
struct ServidorMovil::Servicio {
  Servicio(ServidorMovil& sv, const LimitesServidor& l) : servidor(sv), limites(l) {}

  // Deja listo el siguiente accept, salvo que ya no quepa nadie: entonces se desaloja la conexión más
  // vieja que todavía no termina su encabezado; si todas lo terminaron, se acepta cuando alguna se vaya.
  void aceptar() {
    if (parar.load() || aceptando) return;
    if (static_cast<int>(conexiones.size()) >= limites.conexiones) {
      Conexion* vieja = nullptr;
      for (Conexion* c : conexiones)
        if (c->en_encabezado && (!vieja || c->fin_peticion < vieja->fin_peticion)) vieja = c;
      if (!vieja) return;
      vieja->en_encabezado = false;
      vieja->cortar();
    }
    aceptando = true;
    aceptador.async_accept([this](error_code ec, tcp::socket socket) {
      aceptando = false;
      if (ec == asio::error::operation_aborted || parar.load()) return;
      if (ec) {
        // Sin descriptores, por ejemplo: se espera una mirada antes de volver a intentar.
        espera.expires_after(limites.entre_miradas);
        espera.async_wait([this](error_code e) {
          if (!e) aceptar();
        });
        return;
      }
      std::make_shared<Conexion>(*this, std::move(socket))->empezar();
      aceptar();
    });
  }

  ServidorMovil& servidor;
  LimitesServidor limites;
  std::function<Database&()> db;
  std::set<Conexion*> conexiones;  // antes que io: al destruirse io las conexiones aún se quitan de aquí
  asio::io_context io;
  tcp::acceptor aceptador{io};
  asio::steady_timer espera{io};
  std::atomic<bool> parar{false};
  bool aceptando = false;
};

ServidorMovil::Conexion::Conexion(Servicio& sv, tcp::socket socket)
    : servicio(sv), s(std::move(socket)), fin_peticion(Reloj_::now() + sv.limites.por_peticion) {
  servicio.conexiones.insert(this);
}

ServidorMovil::Conexion::~Conexion() {
  servicio.conexiones.erase(this);
  // Si el tope había detenido los accept, ya cabe alguien.
  servicio.aceptar();
}

const LimitesServidor& ServidorMovil::Conexion::limites() const { return servicio.limites; }

void ServidorMovil::Conexion::seguir_encabezado() {
  using Estado = EncabezadoHttp::Estado;
  // Se vuelve a leer el encabezado solo si lo que llegó puede terminarlo: un goteo de bytes sueltos
  // no obliga a recorrerlo entero cada vez.
  const bool puede_terminar =
      std::string_view(pendiente).substr(pendiente.size() - nuevos).find('\n') != std::string_view::npos ||
      pendiente.size() > limites().bytes_encabezado;
  if (!pendiente.empty() && puede_terminar) {
    enc = leer_encabezado(pendiente, limites().bytes_encabezado, limites().campos_encabezado);
    if (enc.estado == Estado::listo) {
      pendiente.erase(0, enc.usados);
      en_encabezado = false;
      return decidir();
    }
    if (enc.estado == Estado::largo_ilegible) {
      // Un largo que no se entiende cuenta como ninguno; el encabezado queda sin leer.
      largo_ilegible = true;
      quedo_sin_leer = true;
      en_encabezado = false;
      return decidir();
    }
    en_encabezado = false;
    if (enc.estado == Estado::demasiado_grande) return responder(431, error_json(DEMASIADO_GRANDE));
    if (enc.estado == Estado::malo) return responder(400, error_json(NO_SE_ENTIENDE));
    en_encabezado = true;
  }
  leer(trozo.size(), [this](std::size_t k) {
    pendiente.append(trozo.data(), k);
    nuevos = k;
    seguir_encabezado();
  });
}

template <class Listo>
void ServidorMovil::Conexion::leer_cuerpo(Listo listo) {
  if (cuerpo.empty()) {
    cuerpo.reserve(largo);
    const std::size_t de_antes = std::min<std::size_t>(pendiente.size(), largo);
    cuerpo.append(pendiente, 0, de_antes);
    pendiente.erase(0, de_antes);
  }
  if (cuerpo.size() >= largo) {
    quedo_sin_leer = false;
    return listo();
  }
  leer(largo - cuerpo.size(), [this, listo](std::size_t k) mutable {
    cuerpo.append(trozo.data(), k);
    leer_cuerpo(std::move(listo));
  });
}

void ServidorMovil::Conexion::decidir() {
  const QString ruta = QString::fromStdString(enc.ruta);
  if (enc.metodo == "GET") {
    quedo_sin_leer = quedo_sin_leer || enc.largo > 0 || enc.por_pedazos;
    if (ruta != RUTA_QUIEN) return responder(404, error_json(NO_EXISTE));
    QString negocio;
    try {
      Database& d = servicio.db();
      negocio = d.get_config(CLAVE_NOMBRE_NEGOCIO);
      if (negocio.isEmpty()) negocio = NOMBRE_NEGOCIO_POR_OMISION;
    } catch (const std::runtime_error& e) {
      anotar_falla(QStringLiteral("movil"), e, QStringLiteral("No se pudo contestar quién es"));
      return cortar();
    }
    return responder(
        200,
        Json{{"tipo", RESPUESTA.toStdString()}, {"version", VERSION_PROTOCOLO}, {"negocio", negocio.toStdString()}});
  }
  if (enc.metodo != "POST") {
    quedo_sin_leer = true;
    return responder(501, error_json(QStringLiteral("Eso no se atiende aquí.")));
  }

  largo = largo_ilegible || enc.por_pedazos ? 0 : enc.largo;
  quedo_sin_leer = quedo_sin_leer || largo > 0 || enc.por_pedazos;
  const bool es_foto = ruta == RUTA_FOTO;
  const bool es_bandeja = ruta == RUTA_BANDEJA;
  if (!es_foto && !es_bandeja) {
    if (largo > 0 && largo <= MAX_BYTES_PEDIDO) return leer_cuerpo([this] { responder(404, error_json(NO_EXISTE)); });
    return responder(404, error_json(NO_EXISTE));
  }
  if (largo == 0) return responder(400, error_json(SIN_TAMANO));
  if (largo > (es_bandeja ? MAX_BYTES_BANDEJA : MAX_BYTES_PEDIDO)) return responder(413, error_json(DEMASIADO_GRANDE));
  leer_cuerpo([this, ruta] {
    // leer_json también pone el tope de anidamiento y rechaza lo que no es UTF-8.
    const std::optional<Json> sobre = leer_json(cuerpo);
    std::string().swap(cuerpo);
    if (!sobre) return responder(400, error_json(NO_SE_ENTIENDE));
    // Todo esto corre en el único hilo que sirve: una entrega se aplica entera antes que la siguiente,
    // en el orden en que terminaron de llegar.
    const auto [codigo, r] = [&]() -> std::pair<int, Json> {
      try {
        return servicio.servidor.atender_con(servicio.db(), ruta, *sobre);
      } catch (const std::runtime_error& e) {
        return {500, error_json(QStringLiteral("La computadora no pudo con eso: ") + mensaje_de(e))};
      }
    }();
    responder(codigo, r);
  });
}

void ServidorMovil::Conexion::responder(int codigo, const Json& cuerpo_respuesta) {
  respuesta = http::response<http::string_body>{static_cast<http::status>(codigo), 10};
  respuesta.set(http::field::content_type, "application/json; charset=utf-8");
  respuesta.set(http::field::connection, "close");
  respuesta.body() = como_texto(cuerpo_respuesta);
  respuesta.prepare_payload();
  // Contestar tiene su propio plazo: lo que tardó la base no se le cobra al teléfono.
  s.expires_after(limites().por_lectura);
  http::async_write(s, respuesta, [yo = shared_from_this()](error_code ec, std::size_t) {
    if (ec) return yo->cortar();
    yo->cerrar(yo->quedo_sin_leer || !yo->pendiente.empty());
  });
}

// Cierra dejando que el teléfono lea la respuesta: si quedan bytes suyos sin leer, cerrar de golpe
// mandaría un reinicio que se lleva la respuesta; se cierra el envío y se lee y tira un poco.
void ServidorMovil::Conexion::cerrar(bool desaguar) {
  error_code ec;
  s.socket().shutdown(tcp::socket::shutdown_send, ec);
  if (!desaguar) return cortar();
  fin_desague = Reloj_::now() + limites().desague;
  desaguar_mas();
}

void ServidorMovil::Conexion::desaguar_mas() {
  if (tirados >= limites().bytes_desague || Reloj_::now() >= fin_desague) return cortar();
  s.expires_at(fin_desague);
  s.async_read_some(asio::buffer(trozo.data(), trozo.size()), [yo = shared_from_this()](error_code ec, std::size_t k) {
    if (ec || k == 0) return yo->cortar();
    yo->tirados += k;
    yo->desaguar_mas();
  });
}

// ----- Encender, apagar y el hilo -----

ServidorMovil::ServidorMovil(Database& db, OpcionesServidor opciones)
    : ruta_db_(db.db_name()), opciones_(std::move(opciones)), puerto_(opciones_.puerto) {}

ServidorMovil::~ServidorMovil() { apagar(); }

void ServidorMovil::encender() {
  if (servicio_) return;
  auto s = std::make_unique<Servicio>(*this, opciones_.limites);
  const tcp::endpoint punto(tcp::v4(), static_cast<unsigned short>(puerto_));
  error_code ec;
  s->aceptador.open(punto.protocol(), ec);
#ifndef _WIN32
  // En POSIX esto solo permite reabrir sobre conexiones recién cerradas (al cambiar de usuario): un
  // segundo programa escuchando en el mismo puerto sigue recibiendo "dirección en uso".
  if (!ec) s->aceptador.set_option(tcp::acceptor::reuse_address(true), ec);
#endif
  if (!ec) s->aceptador.bind(punto, ec);
  if (!ec) s->aceptador.listen(asio::socket_base::max_listen_connections, ec);
  if (ec)
    throw ErrorEncender(
        QStringLiteral("%1 (puerto %2)").arg(QString::fromLocal8Bit(ec.message().c_str())).arg(puerto_));
  puerto_ = s->aceptador.local_endpoint().port();
  Servicio* crudo = s.get();
  servicio_ = std::move(s);
  hilo_ = std::thread([this, crudo] { servir(*crudo); });
}

void ServidorMovil::apagar() {
  if (!servicio_) return;
  servicio_->parar.store(true);
  servicio_->io.stop();
  if (hilo_.joinable()) hilo_.join();
  // Con él se cierra el puerto.
  servicio_.reset();
}

void ServidorMovil::servir(Servicio& s) {
#ifdef __linux__
  pthread_setname_np(pthread_self(), "movil-mostrador");
#endif
  // La conexión propia se abre con la primera petición: el hilo escucha de inmediato, sin nada
  // antes que pueda fallar o esperar.
  std::unique_ptr<Database> propia;
  s.db = [&]() -> Database& {
    if (!propia) propia = abrir_conexion();
    return *propia;
  };
  s.aceptar();
  while (!s.parar.load()) {
    try {
      s.io.run();
      if (s.parar.load()) break;
      // Sin nada pendiente (no debería pasar): se vuelve a escuchar.
      s.io.restart();
      s.aceptar();
    } catch (const std::exception& e) {
      // La cima del hilo: lo que llegue hasta aquí (también un error de lógica) se anota y la
      // conexión que lo causó se va sin respuesta; el servidor sigue.
      anotar_falla(QStringLiteral("movil"), e, QStringLiteral("Se cerró una conexión del teléfono"));
    }
  }
  propia.reset();
}

}  // namespace bruvela::movil
