#pragma once

// Las ventas ya hechas: su ganancia, volver a ver su ticket y facturarlas.

#include <functional>
#include <optional>

#include "nucleo/fila.h"
#include "qt_ui/kit/lista_paginada_qt.h"
#include "qt_ui/kit/pagina_qt.h"

class QPushButton;

namespace bruvela {

class Database;

class TabHistorial : public PantallaPaginada, public Pagina {
  Q_OBJECT
 public:
  // `facturar`: abre la factura de la venta con ese id; sin él, el botón queda oculto.
  TabHistorial(Database& db, ObtenerEmpleado empleado_getter = {}, bool oscuro = false,
               std::function<void(QWidget*, std::int64_t)> facturar = {}, QWidget* parent = nullptr);

  void refrescar() override;
  void poner_oscuro(bool v) override {
    oscuro = v;
    modelo->colores_cambiados();
  }

  void ver_ticket();
  void generar_factura();

  QPushButton* boton_ticket = nullptr;
  QPushButton* boton_factura = nullptr;

 protected:
  QString titulo() const override;
  QString ayuda_busqueda() const override;
  std::vector<ColumnaPaginada> columnas() override;
  OrdenPagina orden_por_omision() const override;
  std::vector<Fila> leer(const QString& busqueda, const OrdenPagina& orden,
                         const std::optional<CursorPagina>& despues_de, int cuantas) override;
  void poner_botones(QHBoxLayout* barra) override;
  void al_doble_clic() override { ver_ticket(); }
  QString texto_pie(const QString& busqueda) override;
  void al_cambiar_seleccion() override;

 private:
  std::function<void(QWidget*, std::int64_t)> facturar_;
};

}  // namespace bruvela
