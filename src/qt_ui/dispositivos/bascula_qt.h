#pragma once

// Los ajustes de la báscula y de cómo se cobra el peso, con una prueba en vivo de lo tecleado
// antes de guardar. El puerto se abre solo mientras corre la prueba y se suelta al cerrar.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "dispositivos/bascula.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace bruvela {

class Database;

const QStringList& BAUDIOS_COMUNES();
// (paso en kg, etiqueta)
const std::vector<std::pair<double, QString>>& PASOS_REDONDEO();
// (¿siempre hacia arriba?, etiqueta)
const std::vector<std::pair<bool, QString>>& DIRECCIONES();
inline constexpr int MS_ENTRE_LECTURAS = 200;

// De dónde salen los puertos y cómo se abre uno; las pruebas ponen una báscula de mentira.
struct AccesoBascula {
  std::function<std::vector<std::pair<QString, QString>>()> puertos = puertos_disponibles;
  std::function<std::unique_ptr<Fuente>(const QString& puerto, int baudios)> fuente =
      [](const QString& puerto, int baudios) { return std::make_unique<FuenteSerial>(puerto, baudios); };
};

// "12,5" se lee como 12.5; nada de "inf", "nan" ni exponentes.
std::optional<double> leer_capacidad(const QString& texto);

class DialogoBascula : public QDialog {
  Q_OBJECT
 public:
  DialogoBascula(QWidget* padre, Database& db, AccesoBascula acceso = {});
  ~DialogoBascula() override;

  void buscar_puertos();
  void alternar_prueba();
  void iniciar_prueba();
  void detener_prueba();
  bool probando() const { return lector_ != nullptr; }
  // Una mirada al lector: el peso en la etiqueta y el renglón crudo nuevo en la caja.
  void mirar();
  void guardar();

  void done(int resultado) override;

 private:
  void poner_habilitados();

  Database& db_;
  AccesoBascula acceso_;
  std::unique_ptr<LectorContinuo> lector_;
  QTimer reloj_;
  QString ultimo_crudo_;

  QScrollArea* area_ = nullptr;
  QCheckBox* activa_ = nullptr;
  QComboBox* puerto_ = nullptr;
  QPushButton* buscar_ = nullptr;
  QComboBox* baudios_ = nullptr;
  QCheckBox* por_pregunta_ = nullptr;
  QLineEdit* comando_ = nullptr;
  QLineEdit* capacidad_ = nullptr;
  QComboBox* paso_ = nullptr;
  QComboBox* direccion_ = nullptr;
  QPushButton* probar_ = nullptr;
  QLabel* peso_ = nullptr;
  QPlainTextEdit* crudo_ = nullptr;
};

}  // namespace bruvela
