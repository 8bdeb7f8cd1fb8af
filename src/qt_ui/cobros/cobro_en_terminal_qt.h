#pragma once

// Lo que la caja sabe de la terminal bancaria: si hay una y cómo terminó un cobro. Aparte del
// diálogo de cobro para que el cobrador no dependa de él.

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

class QWidget;

namespace bruvela {

// Cómo terminó un cobro mandado a la terminal.
struct CobroEnTerminal {
  enum class Fin { SinIniciar, Aprobado, CancelacionIncierta, NoPagado };
  Fin fin = Fin::SinIniciar;
  std::optional<std::int64_t> cobro_id{};  // renglón de la bitácora de cobros
  QString error{};                         // por qué no se pudo iniciar
  QString motivo{};                        // por qué no se pagó, en español para el cajero
  QString identificador{};                 // la orden de Mercado Pago o el PaymentIntent de Stripe
};

// La terminal bancaria tal como la ve el cobro. Sin ella (o sin `configurada`) el botón no sale y
// "Tarjeta" se registra como cualquier otro método.
struct TerminalDeCobro {
  std::function<bool()> configurada;
  // Manda `monto`, espera al cliente y deja anotado el cobro en la bitácora.
  std::function<CobroEnTerminal(QWidget* padre, double monto, const QString& descripcion)> cobrar;
  // Devuelve al cliente un cobro aprobado; nada si el proveedor lo confirmó, si no el mensaje.
  std::function<std::optional<QString>(const CobroEnTerminal& aprobado)> devolver{};
  // El intento terminó (su venta quedó registrada, o se dejó): el siguiente cobro lleva clave nueva.
  std::function<void()> soltar{};
};

}  // namespace bruvela
