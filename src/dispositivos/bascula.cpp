/*
 * Turns the text a scale sends over a serial port into kilograms and decides when a weight has
 * settled. A source hands over raw lines, interpretar makes a Lectura of each, and Estabilizador
 * lets it through once it is marked stable or has repeated enough. Bascula joins these steps for a
 * single blocking weighing, while LectorContinuo runs them in its own thread and publishes its
 * state under a mutex. The port must be opened before reading and is closed only when no thread
 * uses it. The settings kept in the database decide whether a Bascula is built at all.
 */
#include "dispositivos/bascula.h"

#include <QRegularExpression>
#include <QSerialPortInfo>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <string>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/numeros.h"

namespace bruvela {

namespace {

const QString SOBRECARGA = QStringLiteral("La báscula marca sobrecarga.");

// Solo ASCII: un byte de ruido en el cable no debe tumbar la lectura.
QString solo_ascii(const QString& texto) {
  QString r;
  r.reserve(texto.size());
  for (QChar c : texto)
    if (c.unicode() < 128) r.append(c);
  return r;
}

// Blanks go first because the patterns allow them between sign and digits: "+ 1,5" becomes "+1.5"
// and then 1.5. Text that is not wholly a number, or doesn't fit in a double, gives nullopt.
std::optional<double> leer_numero(QString texto) {
  texto.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).replace(QLatin1Char(','), QLatin1Char('.'));
  std::string s = texto.toStdString();
  // std::from_chars accepts a minus sign but not a plus.
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  double v = 0;
  auto [fin, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || fin != s.data() + s.size()) return std::nullopt;
  return v;
}

// Un número: signo opcional, dígitos, separador opcional y al menos un dígito ("12." lee 12).
const QString NUMERO = QStringLiteral("\\d*[.,]?\\d+");

// Groups: 1 is the state, 2 gross or net, 3 the number with its sign, 4 the unit. "ST,GS,+ 12.5kg"
// gives "ST", "GS", "+ 12.5" and "kg". Capitals are required, so a lower-case frame falls through
// to the loose number and loses its stability mark.
const QRegularExpression& TOLEDO() {
  static const QRegularExpression r(QStringLiteral("^\\s*(ST|US|OL)\\s*,\\s*(GS|NT)\\s*,\\s*([+-]?\\s*") + NUMERO +
                                    QStringLiteral(")\\s*([A-Za-z]*)"));
  return r;
}
// Anchored at both ends: the line must hold nothing but sign, number and unit.
const QRegularExpression& CON_SIGNO() {
  static const QRegularExpression r(QStringLiteral("^\\s*([+-])\\s*(") + NUMERO +
                                    QStringLiteral(")\\s*([A-Za-z]*)\\s*$"));
  return r;
}
// El primer número del renglón. Uno que empieza con separador (".5") solo cuenta al principio o
// tras un blanco: en "st,gs,12.5kg" la coma es de la trama y el número es 12.5, no ",12".
const QRegularExpression& NUMERO_SUELTO() {
  static const QRegularExpression r(
      QStringLiteral("([+-]?\\d+(?:[.,]\\d+)?|(?:^|(?<=\\s))[+-]?[.,]\\d+)\\s*([A-Za-z]*)"));
  return r;
}

// A monotonic clock, so a change to the system time neither cuts short nor stretches a weighing.
double segundos_monotonos() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Compares weight and stability only; the raw text and the mark don't count.
bool Lectura::operator==(const Lectura& o) const { return std::fabs(kg - o.kg) < 1e-9 && estable == o.estable; }

QString Lectura::texto() const {
  return formato_fijo(kg, 3) + QStringLiteral(" kg ") +
         (estable ? QStringLiteral("estable") : QStringLiteral("inestable"));
}

// A missing or unknown unit counts as kilograms. Case doesn't matter: 500 with "G" is 0.5 kg.
double factor_a_kg(const QString& unidad) {
  QString u = unidad.trimmed().toLower();
  if (u == QLatin1String("g")) return 0.001;
  if (u == QLatin1String("lb")) return 0.45359237;
  if (u == QLatin1String("oz")) return 0.028349523;
  return 1.0;
}

// Latin-1 turns each byte into one character, so a noise byte can't swallow its neighbours; those
// above 127 are dropped afterwards.
std::optional<Lectura> interpretar(const QByteArray& linea) { return interpretar(QString::fromLatin1(linea)); }

// Tries the patterns from strictest to loosest, because the loose one would also accept the other
// frames and lose their state. Returns nullopt when there is no weight to read, and throws
// FueraDeRango only for an overload. "US,NT,1250g" gives 1.25 kg, unstable and marked.
std::optional<Lectura> interpretar(const QString& linea) {
  QString texto = solo_ascii(linea).trimmed();
  if (texto.isEmpty()) return std::nullopt;

  // The mark says that the scale itself declared its state. Without it, "unstable" only means
  // unknown, and the judge may settle the weight by repetition.
  auto lectura = [&](const QString& numero, const QString& unidad, bool estable,
                     bool marcada = false) -> std::optional<Lectura> {
    auto v = leer_numero(numero);
    if (!v) return std::nullopt;
    return Lectura{*v * factor_a_kg(unidad), estable, texto, marcada};
  };

  if (auto m = TOLEDO().match(texto); m.hasMatch()) {
    QString estado = m.captured(1);
    // Decided before the number is read, so whatever figure comes with an overload never becomes a
    // weight.
    if (estado == QLatin1String("OL")) throw FueraDeRango(SOBRECARGA);
    return lectura(m.captured(3), m.captured(4), estado == QLatin1String("ST"), true);
  }
  // The sign is captured apart from the digits, so "- 0.5 kg" is joined again as "-0.5".
  if (auto m = CON_SIGNO().match(texto); m.hasMatch())
    return lectura(m.captured(1) + m.captured(2), m.captured(3), false);
  if (auto m = NUMERO_SUELTO().match(texto); m.hasMatch()) return lectura(m.captured(1), m.captured(2), false);
  return std::nullopt;
}

// ----- Estabilizador -----

Estabilizador::Estabilizador(int iguales, std::optional<double> capacidad_kg)
    : iguales_(iguales), capacidad_kg_(capacidad_kg) {}

void Estabilizador::reiniciar() {
  ultima_.reset();
  repeticiones_ = 0;
}

// Returns the reading once it can be relied on as settled, otherwise nullopt. The order matters:
// negative and over-capacity weights are turned away before the stable mark is looked at, so not
// even a marked reading gets past the capacity.
std::optional<Lectura> Estabilizador::alimentar(const std::optional<Lectura>& lectura) {
  // A line without a weight neither adds to the count nor breaks it.
  if (!lectura) return std::nullopt;
  // Negativo: tara con el plato vacío; no cuenta para asentar.
  if (lectura->kg < 0) {
    reiniciar();
    return std::nullopt;
  }
  if (capacidad_kg_ && lectura->kg > *capacidad_kg_)
    throw FueraDeRango(QStringLiteral("La báscula reportó %1 kg, más que su capacidad de %2 kg.")
                           .arg(formato_fijo(lectura->kg, 2), formato_fijo(*capacidad_kg_, 0)));
  // The scale's own word is enough; no repetition is asked for.
  if (lectura->estable) return lectura;
  // La báscula dice que se mueve: eso no lo cambia ninguna cantidad de renglones iguales.
  if (lectura->marcada) {
    reiniciar();
    return std::nullopt;
  }

  std::optional<Lectura> asentada;
  // Counts matches after the first reading. With iguales_ = 3, three readings of 4.2 leave the
  // counter at 0, 1 and 2, and the third settles because 2 + 1 >= 3. Further equal readings keep
  // settling, and a different weight starts again at 0.
  if (ultima_ && std::fabs(ultima_->kg - lectura->kg) < 1e-9) {
    ++repeticiones_;
    if (repeticiones_ + 1 >= iguales_) asentada = Lectura{lectura->kg, true, lectura->crudo};
  } else {
    repeticiones_ = 0;
  }
  ultima_ = lectura;
  return asentada;
}

// ----- Fuentes -----

FuenteSerial::FuenteSerial(QString puerto, int baudios, int bits, QChar paridad, int parada, double tiempo_espera)
    : puerto_(std::move(puerto)),
      baudios_(baudios),
      bits_(bits),
      paridad_(paridad),
      parada_(parada),
      tiempo_espera_(tiempo_espera) {}

// Port errors become BasculaError here and in the methods below, so the layers above deal with one
// kind of failure.
void FuenteSerial::abrir() {
  try {
    puerto_serie_.abrir(puerto_, baudios_, bits_, paridad_, parada_);
  } catch (const plataforma::ErrorPuerto& e) {
    throw BasculaError(QStringLiteral("No se pudo abrir %1: %2").arg(puerto_, e.causa()));
  }
}

void FuenteSerial::escribir(const QByteArray& datos) {
  try {
    puerto_serie_.escribir(datos);
  } catch (const plataforma::ErrorPuerto& e) {
    throw BasculaError(QStringLiteral("Se perdió la conexión con la báscula en %1: %2.").arg(puerto_, e.causa()));
  }
}

QByteArray FuenteSerial::leer_linea() {
  try {
    // Seconds to whole milliseconds, rounded so that a product just under an integer doesn't lose
    // one.
    return puerto_serie_.leer_linea(static_cast<int>(std::lround(tiempo_espera_ * 1000)));
  } catch (const plataforma::ErrorPuerto& e) {
    throw BasculaError(QStringLiteral("Se perdió la conexión con la báscula en %1: %2.").arg(puerto_, e.causa()));
  }
}

// A wait of zero takes only what has already arrived. leer_renglones uses it to empty the backlog
// without pausing.
QByteArray FuenteSerial::leer_linea_esperando() {
  try {
    return puerto_serie_.leer_linea(0);
  } catch (const plataforma::ErrorPuerto& e) {
    throw BasculaError(QStringLiteral("Se perdió la conexión con la báscula en %1: %2.").arg(puerto_, e.causa()));
  }
}

void FuenteSerial::cerrar() { puerto_serie_.cerrar(); }

FuenteSimulada::FuenteSimulada(std::vector<QByteArray> lineas, bool en_bucle, bool solo_tras_pedido)
    : lineas_(std::move(lineas)), en_bucle_(en_bucle), solo_tras_pedido_(solo_tras_pedido) {}

void FuenteSimulada::escribir(const QByteArray& datos) {
  escrito_.push_back(datos);
  ++pedidos_;
}

// When replies need a request, each write pays for one read, and a read without one comes back
// empty like a silent scale. With lines A and B, looping gives A, B, A; otherwise A, B and then
// empty.
QByteArray FuenteSimulada::leer_linea() {
  if (solo_tras_pedido_) {
    if (pedidos_ == 0) return {};
    --pedidos_;
  }
  if (siguiente_ >= lineas_.size()) {
    if (!en_bucle_ || lineas_.empty()) return {};
    siguiente_ = 0;
  }
  return lineas_[siguiente_++];
}

// Each pair is the name used to open the port and the text to show for it. A failure is noted and
// gives an empty list, never a partial one.
std::vector<std::pair<QString, QString>> puertos_disponibles() {
  std::vector<std::pair<QString, QString>> r;
  try {
    for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts()) {
#ifdef Q_OS_WIN
      QString nombre = p.portName();
#else
      QString nombre = p.systemLocation();
#endif
      QString descripcion = p.description().trimmed();
      r.emplace_back(nombre, descripcion.isEmpty() ? nombre : descripcion);
    }
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("bascula"), e, QStringLiteral("No se pudieron listar los puertos"));
    r.clear();
  }
  return r;
}

// ----- Báscula -----

Bascula::Bascula(std::unique_ptr<Fuente> fuente, bool por_pregunta, QByteArray comando, double capacidad_kg,
                 int iguales_para_estable)
    : fuente_(std::move(fuente)),
      por_pregunta_(por_pregunta),
      comando_(std::move(comando)),
      capacidad_kg_(capacidad_kg),
      iguales_para_estable_(iguales_para_estable),
      reloj_(segundos_monotonos) {}

// A scale that answers on request has been asked nothing yet, so there is no half line to discard.
void Bascula::abrir() {
  fuente_->abrir();
  // Una báscula continua no espera a nadie: el puerto pudo abrirse a media trama.
  if (!por_pregunta_) fuente_->descartar_renglon_a_medias();
}

// Waits only for the first line and then drains what has piled up, so a slow reader catches up
// instead of showing old weights. In request mode one command covers the whole batch, and an empty
// result means silence.
std::vector<QByteArray> Bascula::leer_renglones() {
  if (por_pregunta_) fuente_->escribir(comando_);
  std::vector<QByteArray> r;
  QByteArray linea = fuente_->leer_linea();
  if (linea.isEmpty()) return r;
  r.push_back(std::move(linea));
  // Con tope: una fuente que nunca se vacía no debe dejar al lector sin publicar.
  while (r.size() < 256) {
    linea = fuente_->leer_linea_esperando();
    if (linea.isEmpty()) break;
    r.push_back(std::move(linea));
  }
  return r;
}

// Reads a single line. Silence and an unreadable line both come back as nullopt.
std::optional<Lectura> Bascula::leer() {
  if (por_pregunta_) fuente_->escribir(comando_);
  return interpretar(fuente_->leer_linea());
}

// Each weighing starts with a fresh judge, so repeats from an earlier load don't count. An
// overload or excess weight leaves at once as FueraDeRango. The limit is checked between reads, so
// the last read can run past it.
Lectura Bascula::pesar(double espera_s) {
  Estabilizador juez = estabilizador();
  double inicio = reloj_();
  bool alguna = false;
  while (reloj_() - inicio < espera_s) {
    auto l = leer();
    if (!l) continue;
    // Separates the two failures: no readable weight at all points to the cable or the power,
    // while weights that never settled point to the load.
    alguna = true;
    if (auto asentada = juez.alimentar(l)) return *asentada;
  }
  if (!alguna)
    throw SinRespuesta(
        QStringLiteral("La báscula no mandó nada. Revisa que esté encendida y que el cable esté "
                       "conectado en el puerto configurado."));
  throw PesoInestable(QStringLiteral("El peso no se estacionó. Acomoda la ropa y vuelve a pesar."));
}

// ----- Lector continuo -----

LectorContinuo::LectorContinuo(std::unique_ptr<Bascula> bascula, double pausa)
    : bascula_(std::move(bascula)), pausa_(pausa) {}

// detener closes the port itself unless its wait runs out. Only then is the thread still joinable
// here, and closing the port falls to this destructor.
LectorContinuo::~LectorContinuo() {
  detener();
  if (hilo_.joinable()) {
    // El hilo no terminó en el plazo: hay que esperarlo antes de soltar lo que usa.
    hilo_.join();
    // The failure is noted instead of passed on, because an exception leaving a destructor ends
    // the program.
    try {
      bascula_->cerrar();
    } catch (const std::runtime_error& e) {
      anotar_falla(QStringLiteral("bascula"), e, QStringLiteral("No se pudo cerrar el puerto"));
    }
  }
}

// Calling it while the loop runs does nothing. If the port can't be opened no thread starts, and
// the reason is left in the state for the screen to find.
void LectorContinuo::iniciar() {
  {
    std::lock_guard l(candado_);
    if (hilo_.joinable() && !terminado_) return;
  }
  // Un bucle que terminó por una falla deja su hilo sin recoger.
  if (hilo_.joinable()) hilo_.join();
  try {
    // Opened without holding the mutex, so a slow port doesn't block whoever asks for the state.
    bascula_->abrir();
  } catch (const BasculaError& e) {
    std::lock_guard l(candado_);
    estado_.error = e.mensaje();
    return;
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("bascula"), e, QStringLiteral("No se pudo abrir"));
    std::lock_guard l(candado_);
    estado_.error = QString::fromStdString(e.what());
    return;
  }
  {
    std::lock_guard l(candado_);
    // Both flags are cleared before the thread exists; otherwise the loop would find the earlier
    // stop request and leave at once.
    parar_ = false;
    terminado_ = false;
  }
  hilo_ = std::thread([this] { bucle(); });
}

// Raises the flag, wakes the loop from its pause and waits up to the given seconds. With no thread
// running it goes straight to closing the port.
void LectorContinuo::detener(double espera) {
  std::unique_lock l(candado_);
  parar_ = true;
  senal_.notify_all();
  if (hilo_.joinable()) {
    auto plazo = std::chrono::duration<double>(espera);
    // The wait releases the mutex, which the loop needs in order to finish. If time runs out the
    // port stays open, because the thread may still be reading from it.
    if (!senal_.wait_for(l, plazo, [this] { return terminado_; })) return;
    l.unlock();
    hilo_.join();
  } else {
    l.unlock();
  }
  try {
    bascula_->cerrar();
  } catch (const std::runtime_error& e) {
    anotar_falla(QStringLiteral("bascula"), e, QStringLiteral("No se pudo cerrar el puerto"));
  }
}

bool LectorContinuo::en_marcha() const {
  std::lock_guard l(candado_);
  // joinable alone isn't enough: a thread whose loop ended by a failure stays joinable until
  // someone joins it.
  return hilo_.joinable() && !terminado_;
}

EstadoLector LectorContinuo::estado() const {
  std::lock_guard l(candado_);
  return estado_;
}

// Each round copies the state under the mutex, reads the scale without it and publishes the whole
// result at once, so readers never see a half-updated state or wait for the port.
void LectorContinuo::bucle() {
  Estabilizador juez = bascula_->estabilizador();
  for (;;) {
    EstadoLector nuevo;
    {
      std::lock_guard l(candado_);
      if (parar_) break;
      // Starting from the previous state keeps the last weight and error on view when a round
      // brings no lines.
      nuevo = estado_;
    }
    bool seguir = true;
    try {
      // Cada renglón pasa por el juez en su orden; la pantalla ve cómo quedó tras el último.
      for (const QByteArray& linea : bascula_->leer_renglones()) {
        try {
          std::optional<Lectura> lectura = interpretar(linea);
          if (!lectura) continue;
          nuevo.ultima = lectura;
          try {
            // A reading that hasn't settled empties the stable weight, so the previous load's
            // figure doesn't linger.
            nuevo.ultima_estable = juez.alimentar(lectura);
            nuevo.error.reset();
          } catch (const FueraDeRango& e) {
            // Over capacity the reading itself stays visible in ultima, but there is no stable
            // weight to charge by.
            nuevo.error = e.mensaje();
            nuevo.ultima_estable.reset();
          }
        } catch (const FueraDeRango& e) {
          // An overload frame yields no reading, so ultima keeps the one before it. The judge
          // starts over so that equal weights on either side of the overload don't add up.
          nuevo.error = e.mensaje();
          nuevo.ultima_estable.reset();
          juez.reiniciar();
        }
      }
    } catch (const BasculaError& e) {
      // A lost connection ends the loop. Reading resumes only when iniciar is called again, which
      // joins this thread and reopens the port.
      nuevo.error = e.mensaje();
      nuevo.ultima_estable.reset();
      seguir = false;
    } catch (const std::exception& e) {
      // La cima del hilo lector es su borde: lo inesperado se anota y detiene la lectura.
      anotar_falla(QStringLiteral("bascula"), e, QStringLiteral("Lectura detenida"));
      nuevo.error = QString::fromStdString(e.what());
      nuevo.ultima_estable.reset();
      seguir = false;
    }
    std::unique_lock l(candado_);
    estado_ = std::move(nuevo);
    if (!seguir) break;
    // The mutex is held from publishing until the wait begins, so a stop request can't slip in
    // between unnoticed. The pause ends early only for a stop; when it simply runs out, another
    // round begins.
    if (senal_.wait_for(l, std::chrono::duration<double>(pausa_), [this] { return parar_; })) break;
  }
  std::lock_guard l(candado_);
  // Set as the loop's last act, once it no longer touches the port. detener waits for this before
  // joining and closing.
  terminado_ = true;
  senal_.notify_all();
}

// ----- Ajustes -----

const std::vector<std::pair<QString, QString>>& AJUSTES() {
  // ajustes_de reads these pairs by position, 0 to 7, so a new setting goes at the end or the
  // indexes there must change as well.
  static const std::vector<std::pair<QString, QString>> a{
      {CLAVE_BASCULA_ACTIVA, CONFIG_NO},
      {CLAVE_BASCULA_PUERTO, QString()},
      {CLAVE_BASCULA_BAUDIOS, BASCULA_BAUDIOS_POR_OMISION},
      {CLAVE_BASCULA_POR_PREGUNTA, CONFIG_NO},
      {CLAVE_BASCULA_COMANDO, BASCULA_COMANDO_POR_OMISION},
      {CLAVE_BASCULA_CAPACIDAD_KG, BASCULA_CAPACIDAD_KG_POR_OMISION},
      {CLAVE_BASCULA_PASO_KG, BASCULA_PASO_KG_POR_OMISION},
      {CLAVE_BASCULA_REDONDEO_ARRIBA, CONFIG_NO},
  };
  return a;
}

namespace {

// Accepts a decimal comma, so "0,05" reads as 0.05. Text that isn't a finite number gives nullopt.
std::optional<double> numero_de_ajuste(const QString& texto) {
  QString t = texto;
  auto v = leer_real(t.replace(QLatin1Char(','), QLatin1Char('.')));
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

}  // namespace

// Each setting fails on its own: one that can't be read is noted and takes its default, and a
// number that can't be parsed leaves the struct's initial value.
ajustes_bascula ajustes_de(Database& db) {
  ajustes_bascula a;
  auto valor = [&db](std::size_t i) {
    const auto& [clave, por_omision] = AJUSTES()[i];
    try {
      return db.get_config(clave, por_omision);
    } catch (const std::runtime_error& e) {
      anotar_falla(QStringLiteral("bascula"), e, QStringLiteral("Ajuste por omisión"));
      return por_omision;
    }
  };
  a.activa = valor(0) == CONFIG_SI;
  a.puerto = valor(1).trimmed();
  // The range is checked before the cast, since converting a double that doesn't fit in an int is
  // undefined. Decimals are cut: 9600.7 becomes 9600.
  if (auto b = numero_de_ajuste(valor(2)); b && std::fabs(*b) < static_cast<double>(INT_MAX))
    a.baudios = static_cast<int>(std::trunc(*b));
  a.por_pregunta = valor(3) == CONFIG_SI;
  a.comando = valor(4).trimmed();
  if (a.comando.isEmpty()) a.comando = BASCULA_COMANDO_POR_OMISION;
  if (auto c = numero_de_ajuste(valor(5))) a.capacidad_kg = *c;
  if (auto p = numero_de_ajuste(valor(6))) a.paso_kg = *p;
  a.hacia_arriba = valor(7) == CONFIG_SI;
  return a;
}

// Cleans the values as ajustes_de does, so a blank command is stored as the default rather than as
// empty text.
void guardar_ajustes(Database& db, const ajustes_bascula& a) {
  const auto si_o_no = [](bool b) { return b ? CONFIG_SI : CONFIG_NO; };
  QString comando = a.comando.trimmed();
  if (comando.isEmpty()) comando = BASCULA_COMANDO_POR_OMISION;
  db.set_config_varias({
      {CLAVE_BASCULA_ACTIVA, si_o_no(a.activa)},
      {CLAVE_BASCULA_PUERTO, a.puerto.trimmed()},
      {CLAVE_BASCULA_BAUDIOS, QString::number(a.baudios)},
      {CLAVE_BASCULA_POR_PREGUNTA, si_o_no(a.por_pregunta)},
      {CLAVE_BASCULA_COMANDO, comando},
      {CLAVE_BASCULA_CAPACIDAD_KG, QString::fromStdString(repr_python(a.capacidad_kg))},
      {CLAVE_BASCULA_PASO_KG, QString::fromStdString(repr_python(a.paso_kg))},
      {CLAVE_BASCULA_REDONDEO_ARRIBA, si_o_no(a.hacia_arriba)},
  });
}

// Returns nullptr when the scale is switched off or has no port, so the caller must check. The
// port isn't opened here; that waits for abrir.
std::unique_ptr<Bascula> desde_config(Database& db) {
  ajustes_bascula a = ajustes_de(db);
  if (!a.activa || a.puerto.isEmpty()) return nullptr;
  QByteArray comando;
  // Only ASCII characters go down the cable. If none are left, the standard request is sent
  // instead, because an empty command would ask for nothing.
  for (QChar c : a.comando)
    if (c.unicode() < 128) comando.append(static_cast<char>(c.unicode()));
  if (comando.isEmpty()) comando = COMANDO_PEDIR_PESO;
  return std::make_unique<Bascula>(std::make_unique<FuenteSerial>(a.puerto, a.baudios), a.por_pregunta, comando,
                                   a.capacidad_kg);
}

}  // namespace bruvela
