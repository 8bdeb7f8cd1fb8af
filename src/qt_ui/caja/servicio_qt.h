#pragma once

// Elegir un servicio y cuánto se vende: kilos tecleados o leídos de la báscula, o piezas enteras.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDialog>

#include "dispositivos/bascula.h"
#include "dispositivos/cobro_por_peso.h"
#include "nucleo/fila.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace bruvela {

class Database;

inline constexpr int MS_ENTRE_PESADAS = 200;

// De dónde sale la báscula configurada; por omisión desde_config (nullptr: no hay báscula).
using FabricaBascula = std::function<std::unique_ptr<Bascula>(Database&)>;

class DialogoElegirServicio : public QDialog {
  Q_OBJECT
 public:
  DialogoElegirServicio(QWidget* parent, Database& db, FabricaBascula fabrica = {});
  ~DialogoElegirServicio() override;

  // Lo que lee quien abrió el diálogo; solo se llenan al aceptar.
  std::optional<Fila> servicio;
  std::optional<double> cantidad;  // piezas enteras, o los kilos que se cobran

  // Kilos cobrados e importe para el servicio por kilo elegido; nullopt si no es por kilo.
  std::optional<CobroPorPeso> cobro_de(double kg) const;
  // Si ahora mismo hay un lector de báscula abierto.
  bool leyendo_bascula() const { return lector_ != nullptr; }

  void done(int resultado) override;

 protected:
  // Enter desde la lista de servicios agrega igual que desde la cantidad.
  void keyPressEvent(QKeyEvent* e) override;

 private:
  const Fila* elegido() const;
  bool por_kilo() const;
  std::optional<double> cantidad_tecleada() const;
  void al_cambiar_servicio();
  void redibujar_cobro();
  void redibujar_bascula();
  void detener_bascula();
  void usar_peso();
  void agregar();

  Database& db_;
  FabricaBascula fabrica_;
  ajustes_bascula ajustes_;
  std::vector<Fila> servicios_;

  QComboBox* combo_ = nullptr;
  QLabel* etiqueta_cantidad_ = nullptr;
  QLineEdit* entrada_ = nullptr;
  QLabel* ayuda_ = nullptr;
  QLabel* cobro_ = nullptr;
  QFrame* marco_bascula_ = nullptr;
  QLabel* linea_bascula_ = nullptr;
  QPushButton* usar_ = nullptr;

  std::unique_ptr<LectorContinuo> lector_;
  QTimer* reloj_ = nullptr;
  std::optional<double> peso_estable_;  // kilos cobrados de la última lectura asentada
};

}  // namespace bruvela
