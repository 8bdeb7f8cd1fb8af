#pragma once

// Lo que comparten las pruebas de la ventana principal: una base con un administrador y dos
// cajeros, la carpeta del programa en un lugar temporal y páginas de mentira para el registro.

#include <gtest/gtest.h>

#include <functional>

#include <QLabel>
#include <QVBoxLayout>

#include "nucleo/database.h"
#include "nucleo/rutas.h"
#include "qt_ui/ventana/ventana_principal_qt.h"
#include "soporte/base_temporal.h"

namespace bruvela::pruebas {

class ConVentana : public ::testing::Test {
 protected:
  BaseTemporal base;
  QString base_anterior;

  void SetUp() override {
    base_anterior = rutas::BASE_DIR();
    rutas::establecer_base(base.carpeta());
    base->crear_empleado(QStringLiteral("ana"), QStringLiteral("clave1"), QStringLiteral("Ana López Ruiz"), true);
    base->crear_empleado(QStringLiteral("beto"), QStringLiteral("clave2"), QStringLiteral("Beto Díaz Peña"), false);
    auto caro = base->crear_empleado(QStringLiteral("caro"), QStringLiteral("clave3"),
                                     QStringLiteral("Caro Méndez Soto"), false);
    base->set_permisos_empleado(caro, {{QStringLiteral("ver_reportes"), true}});
  }
  void TearDown() override { rutas::establecer_base(base_anterior); }

  Fila empleado(const char* usuario) {
    for (const Fila& f : base->listar_empleados())
      if (f.texto("usuario") == QLatin1String(usuario)) return f;
    ADD_FAILURE() << "sin empleado " << usuario;
    return {};
  }
};

// Una Caja de mentira: cuenta lo que la ventana le pide.
class CajaDePrueba : public QWidget, public Pagina, public PaginaCaja {
 public:
  int en_espera = 0;
  int retomadas = 0;
  int busquedas = 0;
  int refrescos = 0;
  void refrescar() override { ++refrescos; }
  int cuantas_en_espera() const override { return en_espera; }
  void ver_en_espera() override {
    ++retomadas;
    if (en_espera > 0) --en_espera;
  }
  void buscar() override { ++busquedas; }
};

// Anota una fábrica mientras vive y la quita al final.
class FabricaDePrueba {
 public:
  FabricaDePrueba(const QString& ident, FabricaPagina f) : ident_(ident) {
    fabricas_de_paginas()[ident] = std::move(f);
  }
  ~FabricaDePrueba() { fabricas_de_paginas().erase(ident_); }
  FabricaDePrueba(const FabricaDePrueba&) = delete;
  FabricaDePrueba& operator=(const FabricaDePrueba&) = delete;

 private:
  QString ident_;
};

}  // namespace bruvela::pruebas
