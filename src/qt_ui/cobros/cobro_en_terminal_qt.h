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
};

// La terminal bancaria tal como la ve el cobro. Sin ella (o sin `configurada`) el botón no sale y
// "Tarjeta" se registra como cualquier otro método.
struct TerminalDeCobro {
  std::function<bool()> configurada;
  // Manda `monto`, espera al cliente y deja anotado el cobro en la bitácora.
  std::function<CobroEnTerminal(QWidget* padre, double monto, const QString& descripcion)> cobrar;
};

}  // namespace bruvela
