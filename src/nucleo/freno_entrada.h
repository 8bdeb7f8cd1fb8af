#pragma once

// Tras varias contraseñas equivocadas seguidas de un mismo usuario, cada intento nuevo espera un
// rato que crece: adivinar se vuelve lento y nadie se queda fuera para siempre (ni el único
// administrador). Vive en memoria: cerrar el programa lo olvida.

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <mutex>

namespace bruvela {

class FrenoDeEntrada {
 public:
  // Milisegundos de un reloj que nunca retrocede (las pruebas lo mueven a mano).
  using Reloj = std::function<std::int64_t()>;

  // Las primeras equivocaciones no esperan; desde la quinta, 1 s, 2 s, 4 s… hasta el tope.
  static constexpr int FALLOS_SIN_ESPERA = 4;
  static constexpr std::int64_t PRIMERA_ESPERA_MS = 1000;
  static constexpr std::int64_t ESPERA_MAXIMA_MS = 30000;

  explicit FrenoDeEntrada(Reloj reloj = {});

  // El del programa, compartido por todas las ventanas de entrada.
  static FrenoDeEntrada& del_proceso();

  // `cuenta` distingue al usuario (y a su base: el mismo nombre en otra base es otra cuenta).
  // Lo que falta para que pueda volver a intentar; 0 si ya puede.
  std::int64_t espera_ms(const QString& cuenta) const;
  // Otra contraseña equivocada: devuelve la espera que deja por delante.
  std::int64_t fallo(const QString& cuenta);
  // La contraseña correcta lo borra todo.
  void acierto(const QString& cuenta);

  // La espera que sigue a `fallos` equivocaciones seguidas.
  static std::int64_t espera_tras(int fallos);

 private:
  struct Estado {
    int fallos = 0;
    std::int64_t hasta_ms = 0;
  };
  Reloj reloj_;
  mutable std::mutex m_;
  QHash<QString, Estado> estados_;
};

}  // namespace bruvela
