#pragma once

// Las impresoras que conoce el sistema: detectar las del sistema operativo, elegir la
// predeterminada y quitar las que ya no están. Cada acción se escribe de inmediato.

#include <optional>

#include <QDialog>

#include "nucleo/fila.h"

namespace bruvela {

class Database;
class ModeloTabla;
class OrdenPython;
class TablaProporcional;

class DialogoImpresoras : public QDialog {
  Q_OBJECT
 public:
  DialogoImpresoras(QWidget* padre, Database& db);

  void refrescar();
  void detectar();
  void usar_como_predeterminada();
  void eliminar();

  TablaProporcional* tabla() const { return tabla_; }

 private:
  std::optional<Fila> elegida();

  Database& db_;
  ModeloTabla* modelo_ = nullptr;
  TablaProporcional* tabla_ = nullptr;
  OrdenPython* proxy_ = nullptr;
};

}  // namespace bruvela
