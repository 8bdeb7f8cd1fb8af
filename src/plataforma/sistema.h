#pragma once

// Lo que la revisión de compatibilidad mide de esta computadora, leído del sistema. Lo que no se
// puede leer queda vacío y quien lo usa decide qué decir. Solo QtCore: la pantalla la mide quien
// tiene interfaz.

#include <cstdint>
#include <optional>

#include <QString>

namespace bruvela::plataforma {

struct HechosEquipo {
  std::optional<int> build_windows;      // solo en Windows
  std::optional<double> memoria_gb;      // memoria física total, bytes ÷ 2^30
  std::optional<double> disco_libre_gb;  // libre en el disco de la carpeta dada, bytes ÷ 2^30
};

// El número de compilación de Windows; nullopt en cualquier otro sistema.
std::optional<int> build_de_windows();
// Memoria física total en bytes; nullopt si el sistema no la dice.
std::optional<std::uint64_t> memoria_total_bytes();
// Bytes libres (para este usuario) del disco que guarda `carpeta`; nullopt si no se puede saber.
std::optional<std::uint64_t> disco_libre_bytes(const QString& carpeta);

// Los tres hechos, con el disco de `carpeta`.
HechosEquipo hechos_del_equipo(const QString& carpeta);

}  // namespace bruvela::plataforma
