#pragma once

// El turno de caja visto desde la interfaz: abrirlo con su monto, el corte que lo cierra y la
// pregunta de qué hacer con él cuando cambia el usuario.

#include <optional>
#include <vector>

#include <QDialog>
#include <QString>

#include "nucleo/claves_config.h"
#include "nucleo/fila.h"
#include "nucleo/registros.h"

class QDoubleSpinBox;
class QLabel;
class QLineEdit;

namespace bruvela {

class Database;

// Dos montos que difieren en menos de medio centavo cuadran (la misma tolerancia del faltante).
inline constexpr double TOLERANCIA_CUADRE = 0.005;

// Pide el monto, lo confirma y abre el turno. true cuando quedó abierto.
bool abrir_turno(QWidget* padre, Database& db, const std::optional<QString>& usuario);
// Corte del turno abierto. true cuando se cerró; sin turno abierto no muestra nada.
bool hacer_corte(QWidget* padre, Database& db);

class DialogoAbrirTurno : public QDialog {
  Q_OBJECT
 public:
  DialogoAbrirTurno(QWidget* padre, Database& db);
  double monto() const;
  QDoubleSpinBox* campo_monto() const { return monto_; }

 private:
  QDoubleSpinBox* monto_ = nullptr;
};

// Se acepta solo después de que el almacén cerró el turno.
class DialogoCerrarTurno : public QDialog {
  Q_OBJECT
 public:
  // Calcula el corte al abrir; lanza el error del almacén si no puede.
  DialogoCerrarTurno(QWidget* padre, Database& db, const Fila& turno);

  const CorteCaja& corte() const { return corte_; }
  QDoubleSpinBox* campo_contado() const { return contado_; }
  QLineEdit* campo_notas() const { return notas_; }
  QLabel* linea_diferencia() const { return diferencia_; }
  // "Cerrar turno": pregunta si no cuadra, cierra en el almacén y acepta.
  void cerrar();

 private:
  void pintar_diferencia();

  Database& db_;
  Fila turno_;
  CorteCaja corte_;
  QDoubleSpinBox* contado_ = nullptr;
  QLineEdit* notas_ = nullptr;
  QLabel* diferencia_ = nullptr;
};

}  // namespace bruvela
