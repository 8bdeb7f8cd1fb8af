#pragma once

// El cobro con la terminal bancaria: lo inicia, guarda su clave de idempotencia, espera al cliente
// en un diálogo que consulta al proveedor y solo se cierra pidiéndole cancelar.

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include <QDialog>
#include <QString>

#include "nucleo/json.h"
#include "qt_ui/cobros/cobro_en_terminal_qt.h"
#include "servicios/terminal_comun.h"

class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace bruvela {

class Database;

// El marco de los diálogos de cobro y ajustes: el encabezado ("💳  Título") y el cuerpo con sus
// márgenes, donde el diálogo pone lo suyo. Devuelve el acomodo del cuerpo.
QVBoxLayout* armar_encabezado(QDialog* dialogo, const QString& emoji, const QString& titulo);

class CobradorTerminal {
 public:
  using ObtenerEmpleado = std::function<std::optional<QString>()>;

  // Sin `destino`, la dirección del proveedor guardada en los ajustes.
  CobradorTerminal(Database& db, Json config, ObtenerEmpleado empleado_getter = {},
                   std::optional<terminal::Destino> destino = std::nullopt);

  QString proveedor() const;
  QString terminal_id() const;
  const Json& config() const { return config_; }
  Database& db() const { return db_; }

  // La clave del intento en curso para ese monto y esa descripción; otro monto u otra
  // descripción es otro intento y lleva clave nueva.
  QString clave_idempotencia(double monto, const QString& descripcion);
  // El intento terminó sin duda (pagado, rechazado, cancelado con confirmación): el que sigue
  // lleva clave nueva. Un final incierto no la suelta, para que el proveedor reconozca el reintento.
  void cerrar_intento();

  // (identificador, respuesta del proveedor) o nada; entonces `ultimo_error` dice por qué y ya
  // quedó el renglón "error" en la bitácora.
  std::optional<std::pair<QString, Json>> iniciar(double monto, const QString& descripcion);
  const std::optional<QString>& ultimo_error() const { return ultimo_error_; }

  std::int64_t anotar_pendiente(double monto, const QString& identificador, const Json& respuesta);
  // (credencial, id a seguir): en Stripe se sigue al lector, no al PaymentIntent.
  std::pair<QString, QString> credencial_y_seguimiento(const QString& identificador) const;

  // A dónde se habla con el proveedor elegido.
  terminal::Destino destino() const;

 private:
  void anotar_error(double monto, const QString& mensaje, const std::optional<QString>& order_id);

  Database& db_;
  Json config_;
  ObtenerEmpleado empleado_getter_;
  std::optional<terminal::Destino> destino_;
  std::optional<QString> clave_;
  double monto_clave_ = 0;
  QString descripcion_clave_;
  std::optional<QString> ultimo_error_;
};

class DialogoEsperandoCobro : public QDialog {
  Q_OBJECT
 public:
  static constexpr int MS_ENTRE_CONSULTAS = 2000;
  static constexpr int MS_TRAS_ERROR = 3000;

  DialogoEsperandoCobro(QWidget* padre, const QString& proveedor, const QString& credencial,
                        const QString& identificador, double monto, terminal::Destino destino);

  // Después de cerrarse.
  bool resultado = false;
  std::optional<QString> detalle_error;
  std::optional<Json> respuesta_final;

  // Las pruebas acortan las esperas antes de abrirlo.
  int ms_entre_consultas = MS_ENTRE_CONSULTAS;
  int ms_tras_error = MS_TRAS_ERROR;

  QLabel* etiqueta_estado = nullptr;
  QPushButton* boton_cancelar = nullptr;
  // Consultas hechas (para las pruebas y la bitácora de fallas).
  int consultas() const { return consultas_; }

  void consultar();
  // El botón, Esc y la ✕ de la ventana: pide al proveedor cancelar antes de cerrar.
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void terminar(bool pagado, const std::optional<QString>& motivo);
  void consultar_mercadopago();
  void consultar_stripe();

  QString proveedor_;
  QString credencial_;
  QString identificador_;
  terminal::Destino destino_;
  QTimer* temporizador_ = nullptr;
  bool iniciado_ = false;
  bool terminado_ = false;
  int consultas_ = 0;
};

// Todo el cobro con la terminal para el diálogo de cobro: inicia, anota, espera y deja el final
// escrito en la bitácora.
CobroEnTerminal cobrar_con_terminal(CobradorTerminal& cobrador, QWidget* padre, double monto,
                                    const QString& descripcion);

// La terminal guardada en los ajustes, con un cobrador para la vida de un diálogo de cobro.
TerminalDeCobro terminal_de_cobro(Database& db, CobradorTerminal::ObtenerEmpleado empleado_getter);

}  // namespace bruvela
