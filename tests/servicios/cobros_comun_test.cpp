// Los ajustes de la terminal como los lee el cobro: cuándo están completos, cómo vuelven los
// secretos y que un secreto que no se pudo proteger no deja nada guardado.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "nucleo/claves_config.h"
#include "nucleo/errores.h"
#include "nucleo/seguridad.h"
#include "plataforma/proteccion_datos.h"
#include "servicios/cobros_comun.h"
#include "soporte/base_temporal.h"

using namespace bruvela;

namespace {

// The provider decides which fields count: stripe needs its key, location and reader, while a
// missing or unknown provider is treated as mercado pago, which needs token and terminal. An empty
// text or a value of another type counts as missing.
TEST(TerminalConfigurada, SegunElProveedorElegido) {
  struct Caso {
    const char* nombre;
    Json config;
    bool configurada;
  };
  // The incomplete cases also carry fields of the other provider, to show that having one provider
  // complete never makes up for the one chosen.
  const Caso casos[] = {
      {"vacío", Json::object(), false},
      {"no es objeto", Json::array(), false},
      {"mercado pago completo sin proveedor", {{"mp_access_token", "t"}, {"mp_terminal_id", "T1"}}, true},
      {"mercado pago sin terminal",
       {{"proveedor", "mercadopago"}, {"mp_access_token", "t"}, {"mp_terminal_id", ""}},
       false},
      {"mercado pago ignora lo de stripe",
       {{"proveedor", "mercadopago"},
        {"stripe_secret_key", "sk"},
        {"stripe_location_id", "l"},
        {"stripe_reader_id", "r"}},
       false},
      {"stripe completo",
       {{"proveedor", "stripe"}, {"stripe_secret_key", "sk"}, {"stripe_location_id", "l"}, {"stripe_reader_id", "r"}},
       true},
      {"stripe sin ubicación",
       {{"proveedor", "stripe"},
        {"stripe_secret_key", "sk"},
        {"stripe_reader_id", "r"},
        {"mp_access_token", "t"},
        {"mp_terminal_id", "T1"}},
       false},
      {"proveedor desconocido se toma como mercado pago",
       {{"proveedor", "otro"}, {"mp_access_token", "t"}, {"mp_terminal_id", "T1"}},
       true},
      {"valores que no son texto", {{"mp_access_token", 5}, {"mp_terminal_id", true}}, false},
  };
  for (const Caso& c : casos) EXPECT_EQ(terminal_configurada(c.config), c.configurada) << c.nombre;
}

// Gives each test its own database and its own key folder, so the real keys of the machine are
// neither read nor written.
class AjustesGuardados : public ::testing::Test {
 protected:
  // The folder is set through a free function and would outlast the fixture. TearDown therefore
  // resets it while the temporary directory still exists, as members are destroyed only after it
  // runs.
  void SetUp() override { plataforma::establecer_carpeta_claves(claves.filePath(QStringLiteral("claves"))); }
  void TearDown() override { plataforma::establecer_carpeta_claves(QString()); }
  QTemporaryDir claves;
  pruebas::BaseTemporal base;
};

TEST_F(AjustesGuardados, LoQueNoSeLeeComoObjetoDaUnObjetoVacio) {
  // The last three are valid JSON but not objects, so parsing without errors is not enough.
  for (const char* guardado : {"", "   ", "{no es json", "[1, 2]", "\"texto\"", "42"}) {
    base->set_config(CLAVE_CONFIG_TERMINAL, QString::fromUtf8(guardado));
    EXPECT_EQ(cargar_config_terminal(base.db()), Json::object()) << guardado;
  }
  base->set_config(CLAVE_CONFIG_TERMINAL, std::nullopt);
  EXPECT_EQ(cargar_config_terminal(base.db()), Json::object());
}

TEST_F(AjustesGuardados, LosSecretosSeGuardanProtegidosYVuelvenEnClaro) {
  // The empty reader and the order of the members matter: the empty text must survive the round
  // trip, and the stored text is checked to begin with proveedor and mp_access_token, as here.
  const Json config{{"proveedor", "stripe"},       {"mp_access_token", "APP_USR-1"},
                    {"mp_terminal_id", "T1"},      {"stripe_secret_key", "sk_live_9"},
                    {"stripe_location_id", "tml"}, {"stripe_reader_id", ""}};
  guardar_config(base.db(), CLAVE_CONFIG_TERMINAL, config, CAMPOS_CIFRADOS_TERMINAL);
  const QString guardado = base->get_config(CLAVE_CONFIG_TERMINAL);
  EXPECT_FALSE(guardado.contains(QStringLiteral("APP_USR-1")));
  EXPECT_FALSE(guardado.contains(QStringLiteral("sk_live_9")));
  EXPECT_TRUE(guardado.startsWith(QStringLiteral("{\"proveedor\": \"stripe\", \"mp_access_token\": ")));
  EXPECT_EQ(cargar_config_terminal(base.db()), config);

  // Un valor viejo guardado en claro vuelve como estaba.
  base->set_config(CLAVE_CONFIG_TERMINAL,
                   QStringLiteral(R"({"mp_access_token": "APP_USR-viejo", "mp_terminal_id": "T"})"));
  // Reading must tell a protected value from a plain one, and return the plain one without
  // failing.
  EXPECT_EQ(cargar_config_terminal(base.db())["mp_access_token"], "APP_USR-viejo");
}

TEST_F(AjustesGuardados, SinProteccionNoSeGuardaNada) {
  // A known value saved beforehand lets the last check tell "nothing was written" from "something
  // was overwritten".
  base->set_config(CLAVE_CONFIG_TERMINAL, QStringLiteral("{}"));
  // Una clave legible por otros no es privada: proteger falla.
  QDir().mkpath(claves.filePath(QStringLiteral("claves")));
  // The key file is planted before anything is protected, so that it is already there with the
  // wrong permissions when guardar_config needs it.
  QFile f(claves.filePath(QStringLiteral("claves/clave_secretos")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(32, 'k'));
  f.close();
  ::chmod(QFile::encodeName(f.fileName()).constData(), 0644);
  const Json config{{"mp_access_token", "APP_USR-1"}, {"mp_terminal_id", "T1"}};
  // All the secrets have to be protected before the setting is written. If the write came first,
  // or went field by field, the "{}" would be lost when the exception is thrown.
  EXPECT_THROW(guardar_config(base.db(), CLAVE_CONFIG_TERMINAL, config, CAMPOS_CIFRADOS_TERMINAL), ErrorProteccion);
  EXPECT_EQ(base->get_config(CLAVE_CONFIG_TERMINAL), QStringLiteral("{}"));
}

}  // namespace
