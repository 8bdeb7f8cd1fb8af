#pragma once

// Lo que una página le ofrece a la ventana principal.

#include <functional>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QString>

namespace bruvela {

// Algo que la página pide dejar resuelto antes de cerrar el programa o de cambiar de usuario.
struct PendienteDePagina {
  QString titulo;
  QString al_cerrar;           // el aviso antes de cerrar el sistema
  QString al_cambiar_usuario;  // el aviso antes de cambiar de usuario
  // Lleva a resolverlo, con la página ya a la vista.
  std::function<void()> resolver;
};

// Una página que se vuelve a leer al mostrarse, al repintar y tras guardar un ajuste.
class Pagina {
 public:
  virtual ~Pagina() = default;
  virtual void refrescar() = 0;
  virtual void poner_oscuro(bool) {}
  // Lo que impide cerrar o cambiar de usuario mientras siga ahí; nada si la página no tiene pendientes.
  virtual std::optional<PendienteDePagina> pendiente() { return std::nullopt; }
  // Algo del catálogo cambió (un producto, una compra, un proveedor, un movimiento de inventario).
  virtual void tras_cambio_del_catalogo() {}
};

// La página de la Caja: las ventas en espera y su búsqueda de productos.
class PaginaCaja : public Pagina {
 public:
  virtual int cuantas_en_espera() const = 0;
  // Devuelve al carrito la venta en espera más vieja.
  virtual void ver_en_espera() = 0;
  // Vuelve a buscar, para no ofrecer existencias viejas después de un cambio del catálogo.
  virtual void buscar() = 0;
  // A qué hora se apartó cada venta en espera, en su orden (para el aviso de alertas).
  virtual std::vector<std::optional<QDateTime>> horas_en_espera() const { return {}; }

  // Una venta en espera no se abandona: se retoma la más vieja.
  std::optional<PendienteDePagina> pendiente() override;
  void tras_cambio_del_catalogo() override { buscar(); }
};

}  // namespace bruvela
