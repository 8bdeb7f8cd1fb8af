#include "movil/peticion_http.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>

#include <algorithm>
#include <limits>

namespace bruvela::movil {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using beast::error_code;

// Solo el encabezado: el cuerpo lo lee quien lo pide, cuando ya sabe que lo quiere.
class Analizador : public http::basic_parser<true> {
 public:
  explicit Analizador(int max_campos) : max_campos_(max_campos) {}
  std::string metodo, ruta;

 private:
  void on_request_impl(http::verb, beast::string_view metodo, beast::string_view ruta, int, error_code&) override {
    this->metodo = std::string(metodo);
    this->ruta = std::string(ruta);
  }
  void on_response_impl(int, beast::string_view, int, error_code&) override {}
  void on_field_impl(http::field, beast::string_view, beast::string_view, error_code& ec) override {
    if (++campos_ > max_campos_) ec = http::error::header_limit;
  }
  void on_header_impl(error_code&) override {}
  void on_body_init_impl(const boost::optional<std::uint64_t>&, error_code&) override {}
  std::size_t on_body_impl(beast::string_view cuerpo, error_code&) override { return cuerpo.size(); }
  void on_chunk_header_impl(std::uint64_t, beast::string_view, error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view cuerpo, error_code&) override {
    return cuerpo.size();
  }
  void on_finish_impl(error_code&) override {}

  int max_campos_;
  int campos_ = 0;
};

}  // namespace

EncabezadoHttp leer_encabezado(std::string_view bytes, std::size_t max_bytes, int max_campos) {
  using Estado = EncabezadoHttp::Estado;
  EncabezadoHttp r;
  if (bytes.empty()) return r;
  Analizador a(max_campos);
  a.header_limit(
      static_cast<std::uint32_t>(std::min<std::size_t>(max_bytes, std::numeric_limits<std::uint32_t>::max())));
  // El tope del cuerpo lo pone cada ruta con su propia respuesta. (Sin tope no sirve: en esta
  // versión de Beast todo largo pasa de «ninguno».)
  a.body_limit(std::numeric_limits<std::uint64_t>::max());
  a.eager(false);  // se para al terminar el encabezado
  error_code ec;
  r.usados = a.put(boost::asio::buffer(bytes.data(), bytes.size()), ec);
  r.metodo = a.metodo;
  r.ruta = a.ruta;
  if (ec == http::error::need_more) {
    r.estado = Estado::incompleto;
  } else if (ec == http::error::bad_content_length || ec == http::error::bad_transfer_encoding) {
    // El renglón de la petición ya se leyó: se contesta según la ruta, como si no trajera largo.
    r.estado = r.metodo.empty() ? Estado::malo : Estado::largo_ilegible;
  } else if (ec == http::error::header_limit) {
    r.estado = Estado::demasiado_grande;
  } else if (ec || !a.is_header_done()) {
    r.estado = Estado::malo;
  } else {
    r.estado = Estado::listo;
    r.por_pedazos = a.chunked();
    if (!r.por_pedazos && a.content_length()) r.largo = *a.content_length();
  }
  return r;
}

}  // namespace bruvela::movil
