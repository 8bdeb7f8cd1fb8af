// El lado de la red del servidor del teléfono: aceptar, leer el encabezado con sus límites, decidir
// la respuesta antes de leer el cuerpo y cerrar de modo que el teléfono alcance a leerla.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <algorithm>
#include <array>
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

// El puerto abierto y lo que el hilo necesita para servirlo. apagar() lo para desde otro hilo.
struct ServidorMovil::Servicio {
  explicit Servicio(const LimitesServidor& l) : limites(l) {}

  // Corre una operación hasta que termine; false si apagar la cortó a medias.
  template <class Iniciar>
  bool correr(Iniciar&& iniciar) {
    io.restart();
    if (parar.load()) return false;
    bool hecho = false;
    iniciar(hecho);
    io.run();
    return hecho;
  }

  // Una lectura de lo que haya, con el tiempo que queda; 0 bytes: el cliente cerró, calló o se acabó el plazo.
  std::size_t leer(beast::tcp_stream& s, char* destino, std::size_t n, Reloj_::time_point plazo) {
    error_code ec;
    std::size_t leidos = 0;
    s.expires_at(std::min(Reloj_::now() + limites.por_lectura, plazo));
    const bool ok = correr([&](bool& hecho) {
      s.async_read_some(asio::buffer(destino, n), [&](error_code e, std::size_t k) {
        ec = e;
        leidos = k;
        hecho = true;
      });
    });
    if (!ok || ec) return 0;
    return leidos;
  }

  void atender_conexion(ServidorMovil& servidor, tcp::socket socket, const std::function<Database&()>& db);

  asio::io_context io;
  tcp::acceptor aceptador{io};
  std::atomic<bool> parar{false};
  LimitesServidor limites;
};

void ServidorMovil::Servicio::atender_conexion(ServidorMovil& servidor, tcp::socket socket,
                                               const std::function<Database&()>& db) {
  beast::tcp_stream s(std::move(socket));
  const Reloj_::time_point fin_peticion = Reloj_::now() + limites.por_peticion;
  std::array<char, TROZO> trozo{};
  std::string pendiente;
  bool largo_ilegible = false;
  const auto cortar = [&] {
    error_code ec;
    s.socket().close(ec);
  };
  bool quedo_sin_leer = false;  // algo del cliente quedó sin leer: al cerrar hay que desaguar

  // Cierra dejando que el teléfono lea la respuesta: si quedan bytes suyos sin leer, cerrar de golpe
  // mandaría un reinicio que se lleva la respuesta; se cierra el envío y se lee y tira un poco.
  const auto cerrar = [&](bool desaguar) {
    error_code ec;
    s.socket().shutdown(tcp::socket::shutdown_send, ec);
    if (desaguar) {
      const Reloj_::time_point fin = Reloj_::now() + limites.desague;
      std::size_t tirados = 0;
      while (tirados < limites.bytes_desague && Reloj_::now() < fin) {
        const std::size_t k = leer(s, trozo.data(), trozo.size(), fin);
        if (k == 0) break;
        tirados += k;
      }
    }
    s.socket().close(ec);
  };
  const auto responder = [&](int codigo, const Json& cuerpo) {
    http::response<http::string_body> r{static_cast<http::status>(codigo), 10};
    r.set(http::field::content_type, "application/json; charset=utf-8");
    r.set(http::field::connection, "close");
    r.body() = como_texto(cuerpo);
    r.prepare_payload();
    error_code ec;
    // Contestar tiene su propio plazo: lo que tardó la base no se le cobra al teléfono.
    s.expires_after(limites.por_lectura);
    const bool ok = correr([&](bool& hecho) {
      http::async_write(s, r, [&](error_code e, std::size_t) {
        ec = e;
        hecho = true;
      });
    });
    if (!ok || ec) return cortar();
    cerrar(quedo_sin_leer || !pendiente.empty());
  };

  // ----- El encabezado -----
  using Estado = EncabezadoHttp::Estado;
  EncabezadoHttp enc;
  std::size_t nuevos = 0;
  for (;;) {
    // Se vuelve a leer el encabezado solo si lo que llegó puede terminarlo: un goteo de bytes sueltos
    // no obliga a recorrerlo entero cada vez.
    const bool puede_terminar =
        std::string_view(pendiente).substr(pendiente.size() - nuevos).find('\n') != std::string_view::npos ||
        pendiente.size() > limites.bytes_encabezado;
    if (!pendiente.empty() && puede_terminar) {
      enc = leer_encabezado(pendiente, limites.bytes_encabezado, limites.campos_encabezado);
      if (enc.estado == Estado::listo) {
        pendiente.erase(0, enc.usados);
        break;
      }
      if (enc.estado == Estado::largo_ilegible) {
        // Un largo que no se entiende cuenta como ninguno; el encabezado queda sin leer.
        largo_ilegible = true;
        quedo_sin_leer = true;
        break;
      }
      if (enc.estado == Estado::demasiado_grande) return responder(431, error_json(DEMASIADO_GRANDE));
      if (enc.estado == Estado::malo) return responder(400, error_json(NO_SE_ENTIENDE));
    }
    const std::size_t k = leer(s, trozo.data(), trozo.size(), fin_peticion);
    if (k == 0) return;  // calló, se fue o se acabó su tiempo: sin respuesta
    pendiente.append(trozo.data(), k);
    nuevos = k;
  }

  const QString ruta = QString::fromStdString(enc.ruta);
  if (enc.metodo == "GET") {
    quedo_sin_leer = quedo_sin_leer || enc.largo > 0 || enc.por_pedazos;
    if (ruta != RUTA_QUIEN) return responder(404, error_json(NO_EXISTE));
    QString negocio;
    try {
      Database& d = db();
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

  const std::uint64_t largo = largo_ilegible || enc.por_pedazos ? 0 : enc.largo;
  quedo_sin_leer = quedo_sin_leer || largo > 0 || enc.por_pedazos;
  // Lee exactamente el cuerpo anunciado; false si llegó cortado (entonces no se contesta nada).
  std::string cuerpo;
  const auto leer_cuerpo = [&]() -> bool {
    cuerpo.reserve(largo);
    const std::size_t de_antes = std::min<std::size_t>(pendiente.size(), largo);
    cuerpo.append(pendiente, 0, de_antes);
    pendiente.erase(0, de_antes);
    while (cuerpo.size() < largo) {
      const std::size_t k =
          leer(s, trozo.data(), std::min<std::size_t>(trozo.size(), largo - cuerpo.size()), fin_peticion);
      if (k == 0) return false;
      cuerpo.append(trozo.data(), k);
    }
    quedo_sin_leer = false;
    return true;
  };

  const bool es_foto = ruta == RUTA_FOTO;
  const bool es_bandeja = ruta == RUTA_BANDEJA;
  if (!es_foto && !es_bandeja) {
    if (largo > 0 && largo <= MAX_BYTES_PEDIDO && !leer_cuerpo()) return cortar();
    return responder(404, error_json(NO_EXISTE));
  }
  if (largo == 0) return responder(400, error_json(SIN_TAMANO));
  if (largo > (es_bandeja ? MAX_BYTES_BANDEJA : MAX_BYTES_PEDIDO)) return responder(413, error_json(DEMASIADO_GRANDE));
  if (!leer_cuerpo()) return cortar();

  // leer_json también pone el tope de anidamiento y rechaza lo que no es UTF-8.
  const std::optional<Json> sobre = leer_json(cuerpo);
  if (!sobre) return responder(400, error_json(NO_SE_ENTIENDE));
  const auto [codigo, respuesta] = [&]() -> std::pair<int, Json> {
    try {
      return servidor.atender_con(db(), ruta, *sobre);
    } catch (const std::runtime_error& e) {
      return {500, error_json(QStringLiteral("La computadora no pudo con eso: ") + mensaje_de(e))};
    }
  }();
  responder(codigo, respuesta);
}

// ----- Encender, apagar y el hilo -----

ServidorMovil::ServidorMovil(Database& db, OpcionesServidor opciones)
    : ruta_db_(db.db_name()), opciones_(std::move(opciones)), puerto_(opciones_.puerto) {}

ServidorMovil::~ServidorMovil() { apagar(); }

void ServidorMovil::encender() {
  if (servicio_) return;
  auto s = std::make_unique<Servicio>(opciones_.limites);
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
  const std::function<Database&()> db = [&]() -> Database& {
    if (!propia) propia = abrir_conexion();
    return *propia;
  };
  asio::steady_timer espera(s.io);
  while (!s.parar.load()) {
    tcp::socket cliente(s.io);
    error_code ec_aceptar = asio::error::would_block;
    const bool ok = s.correr([&](bool& hecho) {
      s.aceptador.async_accept(cliente, [&](error_code e) {
        ec_aceptar = e;
        hecho = true;
        espera.cancel();
      });
      espera.expires_after(s.limites.entre_miradas);
      espera.async_wait([&](error_code e) {
        if (!e) s.aceptador.cancel();
      });
    });
    if (!ok) break;
    if (ec_aceptar == asio::error::operation_aborted) continue;
    if (ec_aceptar) {
      // Sin descriptores, por ejemplo: se espera una mirada antes de volver a intentar.
      s.correr([&](bool& hecho) {
        espera.expires_after(s.limites.entre_miradas);
        espera.async_wait([&](error_code) { hecho = true; });
      });
      continue;
    }
    try {
      s.atender_conexion(*this, std::move(cliente), db);
    } catch (const std::exception& e) {
      // La cima del hilo: lo que llegue hasta aquí (también un error de lógica) se anota y la
      // conexión se cierra sin respuesta; el servidor sigue.
      anotar_falla(QStringLiteral("movil"), e, QStringLiteral("Se cerró una conexión del teléfono"));
    }
  }
  propia.reset();
}

}  // namespace bruvela::movil
