#pragma once

// Las ventas ya hechas: su ganancia, volver a ver su ticket y facturarlas.

#include <functional>
#include <optional>

#include "nucleo/fila.h"
#include "qt_ui/kit/pagina_qt.h"
#include "qt_ui/kit/tablas_qt.h"

class QPushButton;

namespace bruvela {

class Database;

class TabHistorial : public PantallaTabla, public Pagina {
  Q_OBJECT
 public:
  // `facturar`: abre la factura de la venta con ese id; sin él, el botón queda oculto.
  TabHistorial(Database& db, ObtenerEmpleado empleado_getter = {}, bool oscuro = false,
               std::function<void(QWidget*, std::int64_t)> facturar = {}, QWidget* parent = nullptr);

  void refrescar() override;
  void poner_oscuro(bool v) override { oscuro = v; }

  void ver_ticket();
  void generar_factura();

  QPushButton* boton_ticket = nullptr;
  QPushButton* boton_factura = nullptr;

 protected:
  QString titulo() const override;
  QString ayuda_busqueda() const override;
  std::vector<Columna> columnas() override;
  std::vector<Fila> buscar(const QString& texto) override;
  void poner_botones(QHBoxLayout* barra) override;
  void al_doble_clic() override { ver_ticket(); }
  QString texto_pie(const std::vector<Fila>& filas) override;

 private:
  void al_cambiar_seleccion();
  std::function<void(QWidget*, std::int64_t)> facturar_;
};

}  // namespace bruvela
