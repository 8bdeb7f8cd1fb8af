#pragma once

// Lo común de las pruebas de cobro con terminal: una base con su carpeta de claves propia, un
// proveedor guionado al que apuntan los dos clientes y el manejador que deja correr la espera.

#include <gtest/gtest.h>

#include <functional>

#include <QDialog>
#include <QTemporaryDir>

#include "nucleo/claves_config.h"
#include "plataforma/proteccion_datos.h"
#include "qt_ui/cobros/cobrador_qt.h"
#include "qt_ui/cobros/proveedor_guionado.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "servicios/cobros_comun.h"
#include "soporte/base_temporal.h"
#include "soporte/esperar.h"

namespace bruvela::pruebas {

inline const Json CONFIG_MERCADOPAGO{
    {"proveedor", "mercadopago"}, {"mp_access_token", "APP_USR-123"}, {"mp_terminal_id", "TERM_1"}};
inline const Json CONFIG_STRIPE{{"proveedor", "stripe"},
                                {"stripe_secret_key", "sk_test_abc"},
                                {"stripe_location_id", "tml_1"},
                                {"stripe_reader_id", "tmr_1"}};

class ConTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    plataforma::establecer_carpeta_claves(claves.filePath(QStringLiteral("claves")));
    proveedor.apuntar(base.db());
  }
  void TearDown() override { plataforma::establecer_carpeta_claves(QString()); }

  void guardar_terminal(const Json& config) {
    guardar_config(base.db(), CLAVE_CONFIG_TERMINAL, config, CAMPOS_CIFRADOS_TERMINAL);
  }

  QTemporaryDir claves;
  BaseTemporal base;
  ProveedorGuionado proveedor;
};

// Corre el diálogo de espera sin bloquear, con esperas cortas; `durante` actúa mientras espera.
inline Silenciar::Manejador correr_espera(std::function<void(DialogoEsperandoCobro&)> durante = {}) {
  return [durante](QDialog& q) {
    auto* d = dynamic_cast<DialogoEsperandoCobro*>(&q);
    EXPECT_NE(d, nullptr) << q.windowTitle().toStdString();
    if (!d) return static_cast<int>(QDialog::Rejected);
    d->ms_entre_consultas = 5;
    d->ms_tras_error = 5;
    d->open();
    if (durante) durante(*d);
    EXPECT_TRUE(esperar([d] { return !d->isVisible(); }, 20000));
    return d->result();
  };
}

}  // namespace bruvela::pruebas
