#pragma once

// Lo que una página le ofrece a la ventana principal.

#include <optional>
#include <vector>

#include <QDateTime>

namespace bruvela {

// Una página que se vuelve a leer al mostrarse, al repintar y tras guardar un ajuste.
class Pagina {
 public:
  virtual ~Pagina() = default;
  virtual void refrescar() = 0;
  virtual void poner_oscuro(bool) {}
};

// La página de la Caja: las ventas en espera y su búsqueda de productos.
class PaginaCaja {
 public:
  virtual ~PaginaCaja() = default;
  virtual int cuantas_en_espera() const = 0;
  // Devuelve al carrito la venta en espera más vieja.
  virtual void ver_en_espera() = 0;
  // Vuelve a buscar, para no ofrecer existencias viejas después de un cambio del catálogo.
  virtual void buscar() = 0;
  // A qué hora se apartó cada venta en espera, en su orden (para el aviso de alertas).
  virtual std::vector<std::optional<QDateTime>> horas_en_espera() const { return {}; }
};

}  // namespace bruvela
