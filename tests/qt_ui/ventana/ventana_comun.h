#pragma once

// Lo que comparten las pruebas de la ventana principal: una base con un administrador y dos
// cajeros, la carpeta del programa en un lugar temporal y páginas de mentira para el registro.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <QLabel>
#include <QVBoxLayout>

#include "nucleo/database.h"
#include "nucleo/rutas.h"
#include "qt_ui/kit/registro_paginas_qt.h"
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
class CajaDePrueba : public QWidget, public PaginaCaja {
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

// Anota una página mientras vive y deja el registro como estaba al final.
class PaginaDePrueba {
 public:
  explicit PaginaDePrueba(EntradaPagina entrada) : ident_(entrada.ident), anterior_(quitar_pagina(entrada.ident)) {
    registrar_pagina(std::move(entrada));
  }
  ~PaginaDePrueba() {
    quitar_pagina(ident_);
    if (anterior_) registrar_pagina(std::move(*anterior_));
  }
  PaginaDePrueba(const PaginaDePrueba&) = delete;
  PaginaDePrueba& operator=(const PaginaDePrueba&) = delete;

 private:
  QString ident_;
  std::optional<EntradaPagina> anterior_;
};

// Cambia solo la fábrica de una página ya anotada: su lugar en el riel y quién la ve siguen iguales.
class FabricaDePrueba {
 public:
  FabricaDePrueba(const QString& ident, FabricaPagina f) : pagina_(con_fabrica(ident, std::move(f))) {}

 private:
  static EntradaPagina con_fabrica(const QString& ident, FabricaPagina f) {
    const EntradaPagina* e = pagina_registrada(ident);
    EntradaPagina nueva = e ? *e : EntradaPagina{.ident = ident};
    nueva.fabrica = std::move(f);
    return nueva;
  }
  PaginaDePrueba pagina_;
};

}  // namespace bruvela::pruebas
