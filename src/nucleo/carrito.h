#pragma once

// El carrito de la caja y sus ventas en espera, sin ventanas: la página solo lo muestra y pregunta.

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QString>

#include "nucleo/fila.h"
#include "nucleo/registros.h"

namespace bruvela {

class Database;

// Un carrito apartado tal como estaba, con la hora en que se apartó.
struct VentaEnEspera {
  QDateTime hora;
  std::vector<RenglonCarrito> carrito;
};

// Tamaño y sabor no vacíos unidos con " / "; nullopt si la variante no tiene ninguno.
std::optional<QString> descripcion_de_variante(const Fila& variante);
// "Jabón (Chico / Fresa)", o el nombre solo cuando no hay descripción.
QString nombre_con_variante(const QString& nombre, const std::optional<QString>& variante_desc);

// Renglones nuevos a partir de una fila de variante (con su producto) o de servicio.
RenglonCarrito renglon_de_variante(const Fila& variante);
RenglonCarrito renglon_de_servicio(const Fila& servicio, double cantidad);

// Por qué no se hizo algo: lo que la página muestra como aviso.
struct AvisoCarrito {
  QString titulo;
  QString texto;
};

struct CarritoPreciado {
  std::vector<PrecioRenglon> renglones;  // uno por renglón, en el orden del carrito
  double total = 0;                      // la suma a pesos enteros, mitades hacia arriba
};

class Carrito {
 public:
  const std::vector<RenglonCarrito>& renglones() const { return renglones_; }
  bool vacio() const { return renglones_.empty(); }
  std::size_t size() const { return renglones_.size(); }

  // Una pieza de la variante (el renglón que ya la tenga crece); nullopt cuando se agregó.
  std::optional<AvisoCarrito> agregar_variante(const Fila& variante);
  // Suma la cantidad al renglón del mismo servicio, o agrega uno al final.
  void agregar_servicio(const Fila& servicio, double cantidad);

  // Una unidad más (también un kilo en los servicios por kilo); nullopt cuando se pudo.
  std::optional<AvisoCarrito> sumar_uno(std::size_t i);
  // Una unidad menos; en 0 o menos el renglón se va. Devuelve el renglón que queda en esa
  // posición (o el último), o nullopt si el carrito quedó vacío.
  std::optional<std::size_t> restar_uno(std::size_t i);
  void quitar(std::size_t i);
  void vaciar() { renglones_.clear(); }

  // Cada renglón con la regla de promociones del almacén, y el total a pesos enteros.
  CarritoPreciado preciar(Database& db) const;

  // Más antigua primero.
  const std::deque<VentaEnEspera>& ventas_en_espera() const { return en_espera_; }
  // Aparta el carrito y empieza uno vacío; falso (sin cambios) si no hay nada que apartar.
  bool poner_en_espera(const QDateTime& hora);
  // Trae la venta en espera más antigua; la que estaba en curso, si tenía algo, se aparta al final
  // con `hora`. Falso si no hay ventas en espera.
  bool reanudar(const QDateTime& hora);

 private:
  std::vector<RenglonCarrito> renglones_;
  std::deque<VentaEnEspera> en_espera_;
};

}  // namespace bruvela
