/*
 * Checks the path of a scale line from raw bytes to a usable weight. Bytes from a Fuente pass
 * through interpretar, which extracts kilograms and the scale's own status mark; Estabilizador
 * then decides when a weight has settled; Bascula does this on demand with pesar, while
 * LectorContinuo does it in the background and publishes an EstadoLector. Scripted sources stand
 * in for the port, and they share atomic read counters with the tests that need to know when a
 * script has been consumed. Those tests wait on the counter, stop the reader and then examine its
 * state. The last tests cover how stored settings become a Bascula.
 */
#include "dispositivos/bascula.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <atomic>
#include <mutex>

#include "soporte/base_temporal.h"
#include "soporte/esperar.h"

namespace bruvela {
namespace {

// Shared because interpretar's exception and the reader's published error must carry the same
// text.
const QString SOBRECARGA = QStringLiteral("La báscula marca sobrecarga.");

Lectura lect(double kg, bool estable = false, const QString& crudo = QString()) { return Lectura{kg, estable, crudo}; }

struct CasoRenglon {
  const char* linea;
  std::optional<double> kg;  // nullopt: no trae peso
  bool estable;
};

// A recognised uppercase status prefix decides estable; otherwise the first usable number in the
// line is taken and estable stays false. That is why "st,gs,12.5kg" still weighs 12.5 but is not
// stable.
TEST(Interpretar, RenglonesComoLosMandaLaBascula) {
  const CasoRenglon casos[] = {
      {"ST,GS,+0012.50kg", 12.5, true},
      {"US,NT, 12.50 lb", 5.669904625, false},
      {"  ST , NT , - 1.5 kg basura", -1.5, true},  // blancos alrededor de las comas y tras el signo
      {"st,gs,12.5kg", 12.5, false},                // el estado va en mayúsculas: cae en número suelto
      {"+ 3.25 lb", 1.4741752025, false},
      {"-0.35", -0.35, false},
      {"Peso: 1500 g", 1.5, false},
      {"12,5", 12.5, false},
      {"12.5 lbs", 12.5, false},  // unidad desconocida: kilogramos
      {"8 oz", 0.226796184, false},
      {"12.", 12.0, false},
      {".5kg", 0.5, false},
      {"0012", 12.0, false},
      {"Peso: .75 kg", 0.75, false},
      {"a,5 kg", 5.0, false},  // ",5" pegado a una letra no es número; el 5 sí
      {"N 2.0 KG\r\n", 2.0, false},
      {"\xff\xfe"
       "3.5kg",
       3.5, false},  // bytes fuera de ASCII se descartan
      {"", std::nullopt, false},
      {"   \r\n", std::nullopt, false},
      {"kg kg", std::nullopt, false},
      {"--,.;", std::nullopt, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.linea);
    auto l = interpretar(QByteArray(c.linea));
    ASSERT_EQ(l.has_value(), c.kg.has_value());
    // Both sides are empty here, so there is no reading to dereference.
    if (!l) continue;
    // The tolerance is tight enough to pin the conversion factors. 12.50 lb × 0.45359237 gives
    // 5.669904625, while 8 oz expects 8 × 0.028349523 = 0.226796184; an exact half pound,
    // 0.226796185, would miss by 1e-9 and fail.
    EXPECT_NEAR(l->kg, *c.kg, 1e-12);
    EXPECT_EQ(l->estable, c.estable);
    // Latin-1 turns each byte into one character, so bytes above 0x7f can be removed one by one
    // before trimming. The line starting with \xff\xfe therefore leaves "3.5kg".
    EXPECT_EQ(l->crudo,
              QString::fromLatin1(c.linea).remove(QRegularExpression(QStringLiteral("[^\\x00-\\x7f]"))).trimmed());
  }
}

TEST(Interpretar, SobrecargaFallaConSuMensaje) {
  try {
    // The line holds a well-formed number, 9999.99, so returning it as a weight or returning
    // nullopt would both be wrong; the overload has to surface as an exception.
    interpretar(QByteArray("OL,GS,+9999.99kg"));
    FAIL() << "debió fallar";
  } catch (const FueraDeRango& e) {
    EXPECT_EQ(e.mensaje(), SOBRECARGA);
  }
}

// Equality compares the weight with a small tolerance plus the stability flag, and ignores crudo:
// a 1e-12 difference is equal, 0.001 kg is not.
TEST(Lectura, IgualdadYTexto) {
  EXPECT_EQ(lect(1.0, true), lect(1.0 + 1e-12, true, QStringLiteral("otro")));
  EXPECT_NE(lect(1.0, true), lect(1.0, false));
  EXPECT_NE(lect(1.0, true), lect(1.001, true));
  EXPECT_EQ(lect(12.5, false).texto(), QStringLiteral("12.500 kg inestable"));
}

// Alimenta pesos sin marca y devuelve, por cada uno, el peso asentado o -1.
std::vector<double> alimentar(Estabilizador& e, std::initializer_list<double> pesos) {
  std::vector<double> r;
  for (double kg : pesos) {
    auto s = e.alimentar(Lectura{kg, false, QStringLiteral("x")});
    // None of the sequences contains -1 kg, so the marker cannot be confused with a settled
    // weight.
    r.push_back(s ? s->kg : -1);
    if (s) {
      // The readings go in with estable false, so a true here was set by the stabilizer itself.
      EXPECT_TRUE(s->estable);
    }
  }
  return r;
}

TEST(Estabilizador, TresIgualesSeguidasAsientan) {
  Estabilizador e;
  // The third 3.20 settles and further repeats keep reporting it, but a single 3.25 withdraws it
  // at once.
  EXPECT_EQ(alimentar(e, {3.20, 3.20, 3.20, 3.20, 3.25}), (std::vector<double>{-1, -1, 3.20, 3.20, -1}));
  e.reiniciar();
  // The 3.25 restarts the count, so the 3.20 before it does not help: positions 3, 4 and 5 are the
  // three in a row.
  EXPECT_EQ(alimentar(e, {3.20, 3.25, 3.20, 3.20, 3.20}), (std::vector<double>{-1, -1, -1, -1, 3.20}));
  // Un negativo (tara) olvida la cuenta; un cero fijo asienta como cualquier peso.
  e.reiniciar();
  // Were the negative merely skipped, the fourth reading would settle as the third 1.0. Because it
  // clears the count, three new ones are needed and the sixth settles.
  EXPECT_EQ(alimentar(e, {1.0, 1.0, -0.35, 1.0, 1.0, 1.0}), (std::vector<double>{-1, -1, -1, -1, -1, 1.0}));
  e.reiniciar();
  EXPECT_EQ(alimentar(e, {0, 0, 0}), (std::vector<double>{-1, -1, 0}));
  // A line without a weight yields nothing, even right after a settled 0; the previous result is
  // not repeated.
  EXPECT_FALSE(e.alimentar(std::nullopt));
}

TEST(Estabilizador, LaMarcaDeLaBasculaPasaSinTocarLaCuenta) {
  Estabilizador e;
  alimentar(e, {2.0, 2.0});
  // The marked reading comes back immediately with its own crudo, although 9.0 has been seen once
  // and differs from the 2.0 being counted.
  auto marcada = e.alimentar(Lectura{9.0, true, QStringLiteral("ST")});
  ASSERT_TRUE(marcada);
  EXPECT_EQ(marcada->crudo, QStringLiteral("ST"));
  EXPECT_EQ(alimentar(e, {2.0}), (std::vector<double>{2.0}));  // la tercera 2.0 seguida, pese a la marcada
}

// Lo que la báscula marca inestable (US) nunca asienta por repetirse, y corta la cuenta de los
// renglones sin marca; solo esos asientan por la regla de las tres iguales.
TEST(Estabilizador, LoMarcadoInestableNuncaAsienta) {
  // marcada tells whether the scale stated a status at all, and estable tells which one. "US" and
  // a bare number are both not stable, but the bare one alone may settle by repetition.
  EXPECT_TRUE(interpretar(QByteArray("US,GS,+0003.20kg"))->marcada);
  EXPECT_TRUE(interpretar(QByteArray("ST,GS,+0003.20kg"))->marcada);
  EXPECT_FALSE(interpretar(QByteArray("3.20 kg"))->marcada);
  EXPECT_FALSE(interpretar(QByteArray("st,gs,3.20kg"))->marcada);  // en minúsculas no es la marca

  auto asentados = [](std::initializer_list<const char*> lineas) {
    // A new stabilizer for each list keeps one case's count from leaking into the next.
    Estabilizador e;
    std::vector<bool> r;
    for (const char* l : lineas) r.push_back(e.alimentar(interpretar(QByteArray(l))).has_value());
    return r;
  };
  const char* us = "US,GS,+0003.20kg";
  EXPECT_EQ(asentados({us, us, us, us, us, us}), std::vector<bool>(6, false));
  // The US line carries the same 3.20 yet discards the two plain readings before it, so settling
  // waits for the sixth line instead of the fourth.
  EXPECT_EQ(asentados({"3.20", "3.20", us, "3.20", "3.20", "3.20"}),
            (std::vector<bool>{false, false, false, false, false, true}));
  EXPECT_EQ(asentados({us, us, "ST,GS,+0003.20kg", us}), (std::vector<bool>{false, false, true, false}));
}

// The limit is inclusive: 150.00 passes and 150.01 throws. A stabilizer built without a capacity
// accepts even 1e6 kg.
TEST(Estabilizador, CapacidadIncluyeElLimite) {
  Estabilizador e(3, 150.0);
  EXPECT_NO_THROW(e.alimentar(lect(150.00, false)));
  try {
    e.alimentar(lect(150.01, false));
    FAIL() << "debió fallar";
  } catch (const FueraDeRango& ex) {
    EXPECT_EQ(ex.mensaje(), QStringLiteral("La báscula reportó 150.01 kg, más que su capacidad de 150 kg."));
  }
  Estabilizador sin_limite;
  EXPECT_NO_THROW(sin_limite.alimentar(lect(1e6, false)));
}

TEST(Bascula, PorPreguntaMandaElComandoSinFinDeLinea) {
  auto fuente = std::make_unique<FuenteSimulada>(std::vector<QByteArray>{"1.5\r\n", "ST,GS,2kg\r\n"}, false, true);
  // Ownership moves into the Bascula on the next line; this pointer stays valid while b lives and
  // lets the test inspect the source.
  FuenteSimulada* f = fuente.get();
  Bascula b(std::move(fuente), true, QByteArrayLiteral("W"));
  {
    // The session opens the source when it is built and closes it at the end of the block, which
    // the abierta checks inside and after the block confirm.
    Bascula::Sesion s(b);
    EXPECT_TRUE(f->abierta());
    EXPECT_EQ(b.leer()->kg, 1.5);
    EXPECT_TRUE(b.leer()->estable);
    EXPECT_FALSE(b.leer());  // se acabaron los renglones
  }
  EXPECT_FALSE(f->abierta());
  // One command goes out per read, including the third read that got no answer, and each is the
  // bare letter.
  EXPECT_EQ(f->escrito(), (std::vector<QByteArray>{"W", "W", "W"}));

  // Sin pedir, una fuente que solo contesta a pedidos calla.
  auto callada = std::make_unique<FuenteSimulada>(std::vector<QByteArray>{"1.5"}, false, true);
  Bascula b2(std::move(callada));
  EXPECT_FALSE(b2.leer());
}

TEST(Bascula, PesarEsperaHastaAsentarOFallaConElMotivo) {
  struct Caso {
    std::vector<QByteArray> lineas;
    bool en_bucle;
    std::optional<double> kg;
    QString error;
  };
  const Caso casos[] = {
      {{"2.0", "2.0", "2.0"}, false, 2.0, {}},
      {{"x", "US,GS,1kg", "ST,GS,1.25kg"}, false, 1.25, {}},
      {{},
       false,
       std::nullopt,
       QStringLiteral("La báscula no mandó nada. Revisa que esté encendida y que el cable esté conectado en el "
                      "puerto configurado.")},
      {{"1", "2"}, true, std::nullopt, QStringLiteral("El peso no se estacionó. Acomoda la ropa y vuelve a pesar.")},
  };
  for (const auto& c : casos) {
    Bascula b(std::make_unique<FuenteSimulada>(c.lineas, c.en_bucle));
    double t = 0;
    // Each query moves the simulated clock 0.1 forward, so the 6.0 limit is reached after about 60
    // queries without real waiting. The looping "1", "2" script needs this, since it never runs
    // dry and never settles.
    b.set_reloj([&t] { return t += 0.1; });
    try {
      Lectura l = b.pesar(6.0);
      // Catches a weight returned where the case expects a failure. The reverse is caught below:
      // an unexpected exception is compared with an empty c.error and does not match.
      ASSERT_TRUE(c.kg) << "pesó " << l.kg;
      EXPECT_DOUBLE_EQ(l.kg, *c.kg);
      EXPECT_TRUE(l.estable);
    } catch (const SinRespuesta& e) {
      EXPECT_EQ(e.mensaje(), c.error);
    } catch (const PesoInestable& e) {
      EXPECT_EQ(e.mensaje(), c.error);
    }
  }
}

// Una fuente guionada que cuenta cuántas veces la leyeron, para saber cuándo se agotó.
class FuenteGuion : public Fuente {
 public:
  explicit FuenteGuion(std::vector<QByteArray> lineas) : lineas_(std::move(lineas)) {}
  QByteArray leer_linea() override {
    int n = leidas_++;
    if (n < static_cast<int>(lineas_.size())) return lineas_[static_cast<std::size_t>(n)];
    // Once the script runs out, this imitates a read that timed out; the short sleep keeps the
    // reader thread from spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return {};
  }
  // Atomic because the reader thread increments it while the test thread polls it.
  std::atomic<int> leidas_{0};

 private:
  std::vector<QByteArray> lineas_;
};

using pruebas::esperar;

TEST(LectorContinuo, EstadoTrasCadaGuion) {
  const QString capacidad = QStringLiteral("La báscula reportó 150.01 kg, más que su capacidad de 150 kg.");
  struct Caso {
    std::vector<QByteArray> lineas;
    std::optional<double> ultima, estable;
    QString error;
  };
  // ultima follows the last weight that could be parsed, while a problem clears ultima_estable. An
  // overload has no weight, so ultima stays at 12.5; 150.01 does parse, so it becomes ultima even
  // though it exceeds the capacity. The next acceptable weight clears the error.
  const Caso casos[] = {
      {{"3.20", "3.20", "3.20"}, 3.2, 3.2, {}},
      {{"3.20", "3.20", "3.20", "3.25"}, 3.25, std::nullopt, {}},
      {{"3.20", "3.20", "3.20", "", "abc", "   "}, 3.2, 3.2, {}},  // sin peso: nada cambia
      {{"3.20", "3.20", "3.20", "-0.35"}, -0.35, std::nullopt, {}},
      {{"ST,GS,12.5kg", "OL,GS,+9999.99kg"}, 12.5, std::nullopt, SOBRECARGA},
      {{"OL,GS,+9999.99kg", "ST,GS,+0012.50kg"}, 12.5, 12.5, {}},
      {{"ST,GS,5kg", "150.01"}, 150.01, std::nullopt, capacidad},
      {{"150.01", "3.0"}, 3.0, std::nullopt, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.lineas.back().constData());
    auto fuente = std::make_unique<FuenteGuion>(c.lineas);
    FuenteGuion* f = fuente.get();
    LectorContinuo lector(std::make_unique<Bascula>(std::move(fuente), false, COMANDO_PEDIR_PESO, 150.0), 0.001);
    lector.iniciar();
    // leidas_ rises on entry to a read, so the count alone does not show that a line was
    // processed. With 3 lines the wait ends at 6: reads 1 to 5 have returned, two of them after
    // the script's end.
    ASSERT_TRUE(esperar([&] { return f->leidas_ > static_cast<int>(c.lineas.size()) + 2; }));
    // Stopping first freezes the state for the checks below; the last readings and the error
    // survive the stop.
    lector.detener();
    EstadoLector e = lector.estado();
    ASSERT_EQ(e.ultima.has_value(), c.ultima.has_value());
    if (c.ultima) {
      EXPECT_DOUBLE_EQ(e.ultima->kg, *c.ultima);
    }
    ASSERT_EQ(e.ultima_estable.has_value(), c.estable.has_value());
    if (c.estable) {
      EXPECT_DOUBLE_EQ(e.ultima_estable->kg, *c.estable);
    }
    EXPECT_EQ(e.error.value_or(QString()), c.error);
  }
}

// Una fuente con renglones atrasados: la lectura con plazo da el primero y los demás ya esperan.
class FuenteAtrasada : public Fuente {
 public:
  explicit FuenteAtrasada(std::vector<QByteArray> lineas) : lineas_(std::move(lineas)) {}
  QByteArray leer_linea() override {
    // Counted on entry, so a value of 2 means the reader has come back for a second timed read and
    // finished its first turn.
    ++con_plazo_;
    if (siguiente_ < lineas_.size()) return lineas_[siguiente_++];
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return {};
  }
  QByteArray leer_linea_esperando() override {
    // Returns without sleeping; an empty result means nothing is waiting.
    return siguiente_ < lineas_.size() ? lineas_[siguiente_++] : QByteArray();
  }
  std::atomic<int> con_plazo_{0};

 private:
  std::vector<QByteArray> lineas_;
  // Needs no lock: after construction it is used just by the reads, which run on the reader's
  // thread.
  std::size_t siguiente_ = 0;
};

// En una vuelta el lector se pone al día: publica el más nuevo, y el juez vio todos en su orden.
TEST(LectorContinuo, CadaVueltaTomaTodoLoQueEspera) {
  struct Caso {
    std::vector<QByteArray> lineas;
    double ultima;
    std::optional<double> estable;
  };
  const Caso casos[] = {
      {{"1.0", "2.0", "3.0", "4.0", "5.0", "6.0", "7.0", "8.0", "9.0"}, 9.0, std::nullopt},
      {{"3.20", "3.20", "3.20"}, 3.2, 3.2},
      {{"ST,GS,5kg", "", "abc"}, 5.0, 5.0},  // los que no traen peso no tapan al último que sí
      {{"OL,GS,+9999.99kg", "ST,GS,+0012.50kg"}, 12.5, 12.5},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.lineas.front().constData());
    auto fuente = std::make_unique<FuenteAtrasada>(c.lineas);
    FuenteAtrasada* f = fuente.get();
    LectorContinuo lector(std::make_unique<Bascula>(std::move(fuente)), 0.001);
    lector.iniciar();
    ASSERT_TRUE(esperar([&] { return f->con_plazo_ >= 2; }));  // terminó la primera vuelta
    lector.detener();
    EstadoLector e = lector.estado();
    ASSERT_TRUE(e.ultima);
    EXPECT_DOUBLE_EQ(e.ultima->kg, c.ultima);
    ASSERT_EQ(e.ultima_estable.has_value(), c.estable.has_value());
    if (c.estable) {
      EXPECT_DOUBLE_EQ(e.ultima_estable->kg, *c.estable);
    }
    EXPECT_FALSE(e.error);
  }
}

TEST(LectorContinuo, UnaFallaDeLaFuenteTerminaElBucleYAbrirFallidoNoArranca) {
  class FuenteQueSeCae : public Fuente {
   public:
    QByteArray leer_linea() override {
      // Calls 1 to 3 deliver a stable 4 kg and the fourth throws, so the failure arrives when
      // there is already a settled weight to withdraw.
      if (++n_ <= 3) return "ST,GS,4kg";
      throw BasculaError(QStringLiteral("se cayó"));
    }
    int n_ = 0;
  };
  LectorContinuo lector(std::make_unique<Bascula>(std::make_unique<FuenteQueSeCae>()), 0.001);
  lector.iniciar();
  ASSERT_TRUE(esperar([&] { return !lector.en_marcha(); }));
  EXPECT_EQ(lector.error(), QStringLiteral("se cayó"));
  // After the source fails, the settled weight is withdrawn but ultima still holds the 4 kg last
  // read.
  EXPECT_FALSE(lector.ultima_estable());
  EXPECT_DOUBLE_EQ(lector.ultima()->kg, 4.0);
  lector.detener();
  // A second stop must be harmless, even though the loop had already ended by itself.
  lector.detener();

  class FuenteSinPuerto : public Fuente {
   public:
    void abrir() override { throw BasculaError(QStringLiteral("No se pudo abrir COM9: el puerto no existe")); }
    QByteArray leer_linea() override { return {}; }
  };
  LectorContinuo sin_puerto(std::make_unique<Bascula>(std::make_unique<FuenteSinPuerto>()));
  sin_puerto.detener();  // sin iniciar: no pasa nada
  // The exception from abrir must not escape iniciar; it ends up as the text in error(), with the
  // reader not running.
  sin_puerto.iniciar();
  EXPECT_FALSE(sin_puerto.en_marcha());
  EXPECT_EQ(sin_puerto.error(), QStringLiteral("No se pudo abrir COM9: el puerto no existe"));
  sin_puerto.detener();
}

TEST(AjustesBascula, ValoresDanadosTomanSuValorPorOmision) {
  pruebas::BaseTemporal base;
  ajustes_bascula a = ajustes_de(base.db());
  EXPECT_FALSE(a.activa);
  EXPECT_EQ(a.puerto, QString());
  EXPECT_EQ(a.baudios, 9600);
  EXPECT_FALSE(a.por_pregunta);
  EXPECT_EQ(a.comando, QStringLiteral("P"));
  EXPECT_EQ(a.capacidad_kg, 150.0);
  EXPECT_EQ(a.paso_kg, 1.0);
  EXPECT_FALSE(a.hacia_arriba);

  // "si" does not count as active; the flags that turn on in this test hold "1".
  base->set_config(QStringLiteral("bascula_activa"), QStringLiteral("si"));
  base->set_config(QStringLiteral("bascula_puerto"), QStringLiteral("  /dev/ttyUSB0 "));
  base->set_config(QStringLiteral("bascula_baudios"), QStringLiteral("abc"));
  base->set_config(QStringLiteral("bascula_por_pregunta"), QStringLiteral("1"));
  base->set_config(QStringLiteral("bascula_comando"), QStringLiteral("   "));
  base->set_config(QStringLiteral("bascula_capacidad_kg"), QStringLiteral("12,5"));
  // "inf" may parse as a number, but it is no usable step, so the default 1.0 applies. The decimal
  // comma in "12,5" above is accepted.
  base->set_config(QStringLiteral("bascula_paso_kg"), QStringLiteral("inf"));
  base->set_config(QStringLiteral("bascula_redondeo_arriba"), QStringLiteral("1"));
  a = ajustes_de(base.db());
  EXPECT_FALSE(a.activa);
  EXPECT_EQ(a.puerto, QStringLiteral("/dev/ttyUSB0"));
  EXPECT_EQ(a.baudios, 9600);
  EXPECT_TRUE(a.por_pregunta);
  EXPECT_EQ(a.comando, QStringLiteral("P"));
  EXPECT_EQ(a.capacidad_kg, 12.5);
  EXPECT_EQ(a.paso_kg, 1.0);
  EXPECT_TRUE(a.hacia_arriba);

  // The fraction is cut off, not rounded: 19200.9 gives 19200.
  base->set_config(QStringLiteral("bascula_baudios"), QStringLiteral("19200.9"));
  EXPECT_EQ(ajustes_de(base.db()).baudios, 19200);
  // Numeric but far beyond the range of an int, so the default is used instead of converting it.
  base->set_config(QStringLiteral("bascula_baudios"), QStringLiteral("1e30"));
  EXPECT_EQ(ajustes_de(base.db()).baudios, 9600);
}

TEST(AjustesBascula, DesdeConfig) {
  pruebas::BaseTemporal base;
  EXPECT_EQ(desde_config(base.db()), nullptr);
  base->set_config(QStringLiteral("bascula_activa"), QStringLiteral("1"));
  EXPECT_EQ(desde_config(base.db()), nullptr);  // activa pero sin puerto

  base->set_config(QStringLiteral("bascula_puerto"), QStringLiteral("/dev/ttyS7"));
  base->set_config(QStringLiteral("bascula_baudios"), QStringLiteral("4800"));
  base->set_config(QStringLiteral("bascula_por_pregunta"), QStringLiteral("1"));
  // Neither letter is ASCII, so nothing is left to send and the command falls back to "P".
  base->set_config(QStringLiteral("bascula_comando"), QStringLiteral("ñé"));
  base->set_config(QStringLiteral("bascula_capacidad_kg"), QStringLiteral("60"));
  auto b = desde_config(base.db());
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->por_pregunta());
  EXPECT_EQ(b->comando(), QByteArrayLiteral("P"));
  EXPECT_EQ(b->capacidad_kg(), 60.0);
  // fuente() exposes the base type; the cast proves that a serial source was built and gives
  // access to its port and speed.
  auto* serial = dynamic_cast<FuenteSerial*>(&b->fuente());
  ASSERT_NE(serial, nullptr);
  EXPECT_EQ(serial->puerto(), QStringLiteral("/dev/ttyS7"));
  EXPECT_EQ(serial->baudios(), 4800);

  // The non-ASCII letter and the trailing carriage return are both dropped, leaving "W" rather
  // than the default.
  base->set_config(QStringLiteral("bascula_comando"), QStringLiteral("ñW\r"));
  EXPECT_EQ(desde_config(base.db())->comando(), QByteArrayLiteral("W"));
}

}  // namespace
}  // namespace bruvela
