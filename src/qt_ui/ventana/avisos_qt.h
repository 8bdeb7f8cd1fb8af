#pragma once

// Los avisos de la barra superior: alertas, notas del personal, promociones de hoy y la elección
// al cambiar de usuario con un turno abierto.

#include <functional>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QDialog>
#include <QString>

#include "nucleo/fila.h"

class QLineEdit;
class QWidget;

namespace bruvela {

class Database;

inline constexpr int CUANTAS_NOTAS = 3;
inline const QString VERDE_SUAVE = QStringLiteral("#eafaf0");
inline const QString ROJO_SUAVE = QStringLiteral("#fdecea");

// Tarjeta de aviso: título en negritas con su cuenta y el detalle debajo.
QWidget* tarjeta_aviso(const QString& icono, const QString& titulo, int cuenta, const QString& detalle,
                       std::optional<bool> pendiente = std::nullopt);

// Horas a las que se apartaron las ventas en espera (nullopt: sin hora), en su orden.
using HorasEnEspera = std::function<std::vector<std::optional<QDateTime>>()>;

class DialogoAlertas : public QDialog {
  Q_OBJECT
 public:
  DialogoAlertas(QWidget* padre, Database& db, HorasEnEspera en_espera = {});
};

class DialogoNotas : public QDialog {
  Q_OBJECT
 public:
  DialogoNotas(QWidget* padre, Database& db);
  QStringList notas() const;
  bool guardado = false;

 private:
  void guardar();
  Database& db_;
  std::vector<QLineEdit*> campos_;
};

class DialogoPromociones : public QDialog {
  Q_OBJECT
 public:
  DialogoPromociones(QWidget* padre, Database& db);
};

// Texto de una promoción de hoy para su tarjeta: (icono, título, cuenta, detalle).
struct TarjetaPromocion {
  QString icono, titulo;
  int cuenta = 0;
  QString detalle;
};
TarjetaPromocion tarjeta_de_promocion(const Fila& promo);

class DialogoTurnoAbierto : public QDialog {
  Q_OBJECT
 public:
  struct Opcion {
    QString texto;
    std::optional<QString> respuesta;
    QString fondo, color;
  };
  static const std::vector<Opcion>& OPCIONES();

  explicit DialogoTurnoAbierto(QWidget* padre = nullptr);
  // "corte", "solo_corte", "cambiar", o nullopt para cancelar.
  std::optional<QString> eleccion;
  void reject() override;
};

}  // namespace bruvela
