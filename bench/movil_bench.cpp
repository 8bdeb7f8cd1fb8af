// Costo de armar la foto del teléfono en el tope que admite (20,000 artículos y 2,000 órdenes) y de
// sellarla. Se mide por separado y junto, y se imprime el tamaño de lo que viaja.
// Después, por la red de verdad en 127.0.0.1: cuánto tarda un teléfono en que le contesten /quien y
// una entrega mientras 10 conexiones callan y 10 gotean bytes, contra lo mismo sin nadie más (la
// razón se mide par por par), y cuánto tardan 1,000 entregas que llegan a la vez.
// En una tienda con mucho movimiento (5,000 clientes), entregas de un cliente nuevo contra entregas
// de una venta, alternadas par por par: cuántas por segundo de cada una y su razón.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "movil/foto.h"
#include "movil/movil.h"
#include "movil/servidor_movil.h"
#include "nucleo/database.h"
#include "tienda_grande.h"

using namespace bruvela;

namespace {

// Seeds one synthetic business, then times building its snapshot, sealing it, and both steps in
// sequence. The benchmarks share the object returned by negocio(), which is built on the first
// call, so main calls it before running them and the seeding stays out of the figures. The product
// count is half the article cap because each product adds two variants.
constexpr int PRODUCTOS = movil::MAXIMO_DE_ARTICULOS / 2;  // dos variantes cada uno
constexpr int ORDENES = movil::MAXIMO_DE_PEDIDOS;
constexpr int CLIENTES = 500;

struct Negocio {
  // BRUVELA_BANCO_DIR elige dónde va el archivo (p. ej. /dev/shm para medir sin esperar al disco).
  QTemporaryDir dir{qEnvironmentVariable("BRUVELA_BANCO_DIR", QDir::tempPath()) + QStringLiteral("/banco-XXXXXX")};
  std::unique_ptr<Database> db;
  QString llave;
};

// The lambda fills the static pointer on the first call; later calls return the same business. The
// clock is fixed at 25 August 2026 so that the delivery dates below, 26 to 29 August, stay ahead
// of it on whatever day this runs.
Negocio& negocio() {
  static Negocio* n = [] {
    auto* n = new Negocio;
    n->db = std::make_unique<Database>(n->dir.filePath("banco.db"), reloj_fijo("2026-08-25 18:00:00"));
    Database& db = *n->db;
    Escritura w(db.conn());
    for (int i = 0; i < PRODUCTOS; ++i) {
      DatosProducto p;
      p.nombre = QStringLiteral("Detergente líquido %1").arg(i);
      p.categoria = QStringLiteral("Insumos");
      p.precio_venta = 20 + i % 50 + 0.5;
      std::vector<DatosVariante> vs(2);
      vs[0].tamano = QStringLiteral("1 L");
      vs[1].tamano = QStringLiteral("5 L");
      for (auto& v : vs) v.stock = 100;
      db.agregar_producto_con_variantes(p, vs);
    }
    std::vector<std::int64_t> clientes;
    for (int i = 0; i < CLIENTES; ++i) {
      DatosCliente c;
      c.nombre = QStringLiteral("Cliente Núñez %1").arg(i);
      c.telefono = QStringLiteral("55%1").arg(10000000 + i);
      clientes.push_back(db.agregar_cliente(c));
    }
    const Fila kilo = db.servicio_base().value();
    for (int i = 0; i < ORDENES; ++i) {
      RenglonCarrito r;
      r.servicio_id = kilo.entero("id");
      r.nombre = kilo.texto("nombre");
      r.cantidad = 3 + (i % 7) * 0.5;
      r.precio_unitario = 25;
      OpcionesVenta o;
      o.cliente_id = clientes[static_cast<std::size_t>(i % CLIENTES)];
      o.fecha_entrega = QStringLiteral("2026-08-%1 18:00").arg(26 + i % 4);
      o.instrucciones = QStringLiteral("Sin suavizante");
      db.registrar_venta({r}, METODO_PEDIDO, QStringLiteral("Cliente"), 50, std::nullopt, o);
    }
    w.confirmar();
    // The key is derived here once, so the sealing benchmarks reuse it and do not time the
    // derivation.
    n->llave = movil::llave_de_sesion(movil::clave_nueva());
    return n;
  }();
  return *n;
}

void BM_foto(benchmark::State& state) {
  Database& db = *negocio().db;
  for (auto _ : state) benchmark::DoNotOptimize(movil::generar_foto(db));
}

void BM_sello(benchmark::State& state) {
  // Built before the loop, so only the sealing is timed.
  const Json foto = movil::generar_foto(*negocio().db);
  for (auto _ : state) benchmark::DoNotOptimize(movil::envolver_con_llave(movil::TIPO_FOTO, foto, negocio().llave));
}

void BM_foto_y_sello(benchmark::State& state) {
  Negocio& n = negocio();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const Json sobre = movil::envolver_con_llave(movil::TIPO_FOTO, movil::generar_foto(*n.db), n.llave);
    // Keeps the length of the "carga" text from the last pass, not that of the whole envelope.
    bytes = sobre.at("carga").get_ref<const std::string&>().size();
  }
  state.counters["bytes_sellados"] = static_cast<double>(bytes);
}

BENCHMARK(BM_foto)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_sello)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_foto_y_sello)->Unit(benchmark::kMillisecond)->UseRealTime();

// ----- Por la red -----

using Reloj_ = std::chrono::steady_clock;

int conectar(int puerto) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(puerto));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Manda la petición entera y lee hasta el cierre; el código HTTP de la respuesta, o 0.
int pedir(int puerto, const std::string& peticion, int limite_ms = 300000) {
  const int fd = conectar(puerto);
  if (fd < 0) return 0;
  std::size_t mandado = 0;
  while (mandado < peticion.size()) {
    const ssize_t n = ::send(fd, peticion.data() + mandado, peticion.size() - mandado, MSG_NOSIGNAL);
    if (n <= 0) break;
    mandado += static_cast<std::size_t>(n);
  }
  std::string r;
  char trozo[16384];
  const auto fin = Reloj_::now() + std::chrono::milliseconds(limite_ms);
  while (Reloj_::now() < fin) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = ::recv(fd, trozo, sizeof trozo, 0);
    if (n <= 0) break;
    r.append(trozo, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return r.size() > 12 && r.starts_with("HTTP/1.0 ") ? std::stoi(r.substr(9, 3)) : 0;
}

std::string post(const std::string& ruta, const std::string& cuerpo) {
  return "POST " + ruta + " HTTP/1.0\r\nContent-Length: " + std::to_string(cuerpo.size()) + "\r\n\r\n" + cuerpo;
}

struct Mostrador {
  QTemporaryDir dir{qEnvironmentVariable("BRUVELA_BANCO_DIR", QDir::tempPath()) + QStringLiteral("/banco-XXXXXX")};
  std::unique_ptr<Database> db;
  std::unique_ptr<movil::ServidorMovil> servidor;
  QString llave;
  std::int64_t servicio = 0;
  std::atomic<int> siguiente{0};

  // `sembrar` llena el archivo antes de que el servidor lo abra.
  explicit Mostrador(const std::function<void(Database&)>& sembrar = {}) {
    db = std::make_unique<Database>(dir.filePath("mostrador.db"));
    if (sembrar) sembrar(*db);
    const std::int64_t ana =
        db->crear_empleado(QStringLiteral("ana"), QStringLiteral("secreta123"), QStringLiteral("Ana"), true);
    db->abrir_turno(QStringLiteral("ana"), 100.0);
    servicio = db->servicio_base().value().entero("id");
    llave = movil::llave_de_sesion(movil::clave_del_dueno(*db, ana));
    servidor = std::make_unique<movil::ServidorMovil>(*db, movil::OpcionesServidor{.puerto = 0});
    servidor->encender();
  }
  int puerto() const { return servidor->puerto(); }
  // Una entrega con una venta nueva, sellada como la sella el teléfono.
  std::string entrega() {
    const std::string uuid = "venta-banco-" + std::to_string(siguiente++);
    Json op = *leer_json(R"({"tipo":"venta","datos":{"metodo_pago":"Efectivo","renglones":[
        {"tipo":"servicio","nombre":"Lavado","precio":25,"cantidad":2}]}})");
    op["uuid"] = uuid;
    op["datos"]["renglones"][0]["servicio_id"] = servicio;
    return sellar(op);
  }
  // Una entrega con un cliente nuevo, con un teléfono que nadie tiene.
  std::string entrega_de_cliente() {
    const int n = siguiente++;
    Json op = *leer_json(R"({"tipo":"cliente_nuevo","datos":{"correo":"nuevo@correo.mx","direccion":"Calle 5"}})");
    op["uuid"] = "cliente-banco-" + std::to_string(n);
    op["datos"]["nombre"] = "Cliente nuevo " + std::to_string(n);
    op["datos"]["telefono"] = "56" + std::to_string(10000000 + n);
    return sellar(op);
  }
  std::string sellar(const Json& op) const {
    const Json datos = {{"telefono", "Banco"}, {"operaciones", Json::array({op})}};
    return post("/movil/bandeja", json_canonico(movil::envolver_con_llave(movil::TIPO_BANDEJA, datos, llave)));
  }
};

// Lo que tarda una petición, en milisegundos; negativo si no se contestó con `esperado`.
double cronometrar(int puerto, const std::string& peticion, int esperado) {
  const auto t0 = Reloj_::now();
  const int codigo = pedir(puerto, peticion);
  const double ms = std::chrono::duration<double, std::milli>(Reloj_::now() - t0).count();
  return codigo == esperado ? ms : -ms;
}

// 10 conexiones que no dicen nada y 10 que mandan un byte del encabezado cada 500 ms, sin terminarlo.
class Extranos {
 public:
  explicit Extranos(int puerto) {
    for (int i = 0; i < 10; ++i) callados_.push_back(conectar(puerto));
    for (int i = 0; i < 10; ++i) goteros_.push_back(conectar(puerto));
    hilo_ = std::thread([this] {
      const std::string inicio = "GET /quien HTTP/1.0\r\nX-Goteo: ";
      std::size_t i = 0;
      while (!parar_.load()) {
        for (int fd : goteros_) {
          const char c = i < inicio.size() ? inicio[i] : 'a';
          if (fd >= 0) (void)::send(fd, &c, 1, MSG_NOSIGNAL);
        }
        ++i;
        for (int k = 0; k < 10 && !parar_.load(); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
    // Que el servidor ya las tenga aceptadas antes de medir.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ~Extranos() {
    parar_.store(true);
    hilo_.join();
    for (int fd : callados_)
      if (fd >= 0) ::close(fd);
    for (int fd : goteros_)
      if (fd >= 0) ::close(fd);
  }

 private:
  std::vector<int> callados_, goteros_;
  std::atomic<bool> parar_{false};
  std::thread hilo_;
};

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void medir_entre_extranos(Mostrador& m, int pares) {
  const std::string quien = "GET /quien HTTP/1.0\r\n\r\n";
  struct Ruta {
    const char* nombre;
    std::function<std::string()> peticion;
  };
  const Ruta rutas[] = {{"/quien", [&] { return quien; }}, {"entrega", [&] { return m.entrega(); }}};
  for (const Ruta& r : rutas) {
    std::vector<double> solo, con_extranos, razones;
    bool fallo = false;
    for (int i = 0; i < pares; ++i) {
      const double a = cronometrar(m.puerto(), r.peticion(), 200);
      double b = 0;
      {
        Extranos extranos(m.puerto());
        b = cronometrar(m.puerto(), r.peticion(), 200);
      }
      if (a < 0 || b < 0) fallo = true;
      solo.push_back(std::abs(a));
      con_extranos.push_back(std::abs(b));
      razones.push_back(std::abs(b) / std::max(std::abs(a), 0.001));
    }
    std::printf("%-8s sin nadie más %8.2f ms, entre 10 callados y 10 goteros %8.2f ms (máx. %8.2f ms), razón %6.2f%s\n",
                r.nombre, mediana(solo), mediana(con_extranos),
                *std::max_element(con_extranos.begin(), con_extranos.end()), mediana(razones),
                fallo ? "  ¡alguna no contestó 200!" : "");
  }
}

void medir_a_la_vez(Mostrador& m, int entregas, int hilos) {
  std::vector<std::string> peticiones;
  for (int i = 0; i < entregas; ++i) peticiones.push_back(m.entrega());
  std::atomic<int> siguiente{0}, buenas{0};
  const auto t0 = Reloj_::now();
  std::vector<std::thread> hs;
  for (int h = 0; h < hilos; ++h)
    hs.emplace_back([&] {
      for (int i; (i = siguiente++) < entregas;)
        if (pedir(m.puerto(), peticiones[static_cast<std::size_t>(i)]) == 200) ++buenas;
    });
  for (auto& h : hs) h.join();
  const double s = std::chrono::duration<double>(Reloj_::now() - t0).count();
  std::printf("%d entregas por %d conexiones a la vez: %.2f s (%.0f por segundo), %d contestadas 200\n", entregas,
              hilos, s, entregas / s, buenas.load());
}

// Cada par: un cliente nuevo y una venta, en orden alterno para que ninguno lleve siempre la ventaja
// de ir primero. Se imprimen las medianas por segundo y la de la razón cliente/venta de cada par.
void medir_clientes_contra_ventas(Mostrador& m, int pares) {
  // Unas entregas de cada una antes de medir: la primera abre la conexión del servidor.
  for (int i = 0; i < 3; ++i) {
    (void)pedir(m.puerto(), m.entrega_de_cliente());
    (void)pedir(m.puerto(), m.entrega());
  }
  std::vector<double> clientes, ventas, razones;
  bool fallo = false;
  for (int i = 0; i < pares; ++i) {
    const std::string c = m.entrega_de_cliente(), v = m.entrega();
    double ms_c = 0, ms_v = 0;
    if (i % 2 == 0) {
      ms_c = cronometrar(m.puerto(), c, 200);
      ms_v = cronometrar(m.puerto(), v, 200);
    } else {
      ms_v = cronometrar(m.puerto(), v, 200);
      ms_c = cronometrar(m.puerto(), c, 200);
    }
    if (ms_c < 0 || ms_v < 0) fallo = true;
    ms_c = std::max(std::abs(ms_c), 0.001);
    ms_v = std::max(std::abs(ms_v), 0.001);
    clientes.push_back(1000.0 / ms_c);
    ventas.push_back(1000.0 / ms_v);
    razones.push_back(ms_v / ms_c);
  }
  std::printf("clientes nuevos %7.0f por segundo, ventas %7.0f por segundo (%d pares), razón cliente/venta %5.2f%s\n",
              mediana(clientes), mediana(ventas), pares, mediana(razones), fallo ? "  ¡alguna no contestó 200!" : "");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // La red primero: no necesita el negocio grande de la foto.
  {
    const bool rapido = qEnvironmentVariableIsSet("BRUVELA_BANCO_RAPIDO");
    Mostrador m;
    medir_entre_extranos(m, rapido ? 1 : 5);
    medir_a_la_vez(m, rapido ? 100 : 1000, rapido ? 10 : 100);
  }
  {
    const bool rapido = qEnvironmentVariableIsSet("BRUVELA_BANCO_RAPIDO");
    const banco::TamanoTienda tamano = rapido ? banco::TamanoTienda{200, 500, 1000} : banco::TamanoTienda{};
    const auto t0 = Reloj_::now();
    Mostrador m([&](Database& db) { banco::sembrar_tienda(db, tamano); });
    std::printf("Tienda de %d variantes, %d clientes y %d ventas sembrada en %.1f s\n", tamano.variantes,
                tamano.clientes, tamano.ventas, std::chrono::duration<double>(Reloj_::now() - t0).count());
    medir_clientes_contra_ventas(m, rapido ? 5 : 1000);
  }
  const Json foto = movil::generar_foto(*negocio().db);  // el armado del negocio no se mide
  std::printf("Foto: %zu artículos, %zu órdenes\n", foto.at("productos").size(), foto.at("pedidos").size());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
