#pragma once

// La caja: buscar y escanear, el carrito con sus precios, las ventas en espera, los servicios por
// kilo o por pieza, y las puertas al cobro, al turno y a las devoluciones.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include "nucleo/carrito.h"
#include "nucleo/fila.h"
#include "nucleo/registros.h"
#include "qt_ui/caja/servicio_qt.h"
#include "qt_ui/kit/pagina_qt.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace bruvela {

class Database;
class EtiquetaQueSeEncoge;
class ModeloTabla;
class OrdenPython;
class TablaProporcional;

class TabVentas : public QWidget, public PaginaCaja {
  Q_OBJECT
 public:
  using ObtenerEmpleado = std::function<std::optional<QString>()>;
  // Se llama con el id de la venta nueva, o sin id después de una devolución.
  using AlVender = std::function<void(std::optional<std::int64_t>)>;

  // Lo que la caja abre pero construyen otros (la ventana principal las pone). Cada una trae un
  // valor por omisión que avisa que todavía no está disponible.
  struct Puertas {
    // Cobra el carrito; devuelve el id de la venta registrada, o nada si se canceló.
    std::function<std::optional<std::int64_t>(QWidget*, Database&, const std::vector<RenglonCarrito>&,
                                              const ObtenerEmpleado&)>
        cobrar;
    // Vista previa del ticket de una venta ya registrada.
    std::function<void(QWidget*, Database&, const VentaConDetalle&)> ver_ticket;
    // Abre un turno a nombre del usuario; true si quedó abierto.
    std::function<bool(QWidget*, Database&, const std::optional<QString>&)> abrir_turno;
    // El corte de caja del turno abierto; true si el turno se cerró.
    std::function<bool(QWidget*, Database&, const Fila&)> corte_de_caja;
    // Devoluciones; true si se registró una.
    std::function<bool(QWidget*, Database&, const ObtenerEmpleado&)> devolucion;
    // Repinta el botón de turno de la ventana; sin él se busca `pintar_turno()` en la ventana.
    std::function<void()> pintar_turno;
    // La báscula para pesar servicios por kilo; por omisión la configurada.
    FabricaBascula bascula;
  };

  TabVentas(Database& db, ObtenerEmpleado empleado_getter = {}, bool oscuro = false, AlVender al_vender = {},
            QWidget* parent = nullptr);

  Puertas puertas;
  bool oscuro = false;

  // ----- Lo que usa la ventana principal -----
  const std::deque<VentaEnEspera>& ventas_en_espera() const { return carrito_.ventas_en_espera(); }
  void refrescar() override;
  void poner_oscuro(bool o) override { oscuro = o; }
  void buscar() override;
  int cuantas_en_espera() const override { return static_cast<int>(ventas_en_espera().size()); }
  std::vector<std::optional<QDateTime>> horas_en_espera() const override;
  // Con turno abierto hace el corte; sin turno, abre uno.
  void turno();
  void cerrar_turno();
  // Reanuda la venta en espera más antigua.
  void ver_en_espera() override;
  // Las ventas en espera primero; luego el carrito sin cobrar, que se perdería al cerrar.
  std::optional<PendienteDePagina> pendiente() override;

  // ----- Acciones de la página -----
  bool agregar_variante(const Fila& variante);
  void enfocar_busqueda();
  void refrescar_sucursal();
  void agregar_servicio();
  void poner_en_espera();
  void quitar();
  void vaciar();
  void sumar_uno();
  void restar_uno();
  void finalizar_venta();
  void abrir_devolucion();

  const Carrito& carrito() const { return carrito_; }

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;
  void showEvent(QShowEvent* evento) override;

 private:
  void al_pulsar_enter();
  void agregar_elegido();
  void mostrar_carrito(std::optional<std::size_t> elegir = std::nullopt);
  std::optional<std::size_t> renglon_elegido() const;
  void pedir_pintar_turno();
  void marcar_reloj();
  std::optional<QString> usuario() const;

  Database& db_;
  ObtenerEmpleado empleado_getter_;
  AlVender al_vender_;
  Carrito carrito_;

  QLineEdit* busqueda_ = nullptr;
  QLabel* aviso_busqueda_ = nullptr;
  ModeloTabla* modelo_resultados_ = nullptr;
  TablaProporcional* tabla_resultados_ = nullptr;
  OrdenPython* proxy_resultados_ = nullptr;
  QLabel* reloj_ = nullptr;
  EtiquetaQueSeEncoge* sucursal_ = nullptr;
  QPushButton* boton_en_espera_ = nullptr;
  ModeloTabla* modelo_carrito_ = nullptr;
  TablaProporcional* tabla_carrito_ = nullptr;
  OrdenPython* proxy_carrito_ = nullptr;
  QLabel* total_ = nullptr;
  QTimer* temporizador_ = nullptr;
  QTimer* pausa_busqueda_ = nullptr;
};

}  // namespace bruvela
