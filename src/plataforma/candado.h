#pragma once

#include <QString>

// Candado exclusivo sobre el primer byte de un archivo, que el sistema suelta al morir el proceso.
namespace bruvela::plataforma {

enum class ResultadoCandado {
  tomado,        // este proceso lo tiene ahora
  ocupado,       // otro lo tiene
  sin_permiso,   // la carpeta (o el archivo de candado) no se deja escribir
  no_disponible  // no se pudo hacer (sin permiso de otro tipo, sistema sin candados...)
};

class Candado {
 public:
  Candado() = default;
  ~Candado();
  Candado(const Candado&) = delete;
  Candado& operator=(const Candado&) = delete;

  // Abre (o crea) el archivo, le escribe "x" si está vacío y bloquea su primer byte sin esperar.
  ResultadoCandado tomar(const QString& ruta);
  void soltar();
  bool tomado() const;

 private:
#ifdef Q_OS_WIN
  void* manejador_ = nullptr;
#else
  int fd_ = -1;
#endif
};

}  // namespace bruvela::plataforma
