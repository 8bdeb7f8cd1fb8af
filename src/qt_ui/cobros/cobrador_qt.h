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
  // El intento terminó (sin pago y sin duda, o su venta quedó registrada, o se dejó): el que sigue
  // lleva clave nueva. Un final incierto o aprobado no la suelta, para que el proveedor reconozca
  // el reintento en lugar de cobrar otra vez.
  void cerrar_intento();

  // Un cobro iniciado: lo que se sigue y, si el proveedor ya lo tenía pagado (la respuesta de un
  // intento anterior que se perdió), `pagado`.
  struct Inicio {
    QString identificador;  // la orden de Mercado Pago o el PaymentIntent de Stripe
    Json respuesta;
    bool pagado = false;
  };
  // El cobro iniciado, o nada; entonces `ultimo_error` dice por qué y ya quedó el renglón "error"
  // en la bitácora. Tras un paso que falla o se queda sin respuesta se mira primero el cobro en el
  // proveedor.
  std::optional<Inicio> iniciar(double monto, const QString& descripcion);
  const std::optional<QString>& ultimo_error() const { return ultimo_error_; }

  std::int64_t anotar_pendiente(double monto, const QString& identificador, const Json& respuesta);
  // (credencial, id a seguir): en Stripe se sigue al lector, no al PaymentIntent.
  std::pair<QString, QString> credencial_y_seguimiento(const QString& identificador) const;

  // A dónde se habla con el proveedor elegido.
  terminal::Destino destino() const;
  // Las pruebas acortan la espera de cada petición; 0: la de siempre.
  int espera_ms = 0;

  // Devuelve al cliente un cobro aprobado y lo anota "reembolsado"; nada si el proveedor lo
  // confirmó, si no el mensaje para mostrar.
  std::optional<QString> devolver(const QString& identificador, std::optional<std::int64_t> cobro_id);

 private:
  void anotar_error(double monto, const QString& mensaje, const std::optional<QString>& order_id);
  std::optional<Inicio> iniciar_mercadopago(double monto, const QString& descripcion);
  std::optional<Inicio> iniciar_stripe(double monto, const QString& descripcion);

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
  QString motivo;  // por qué no se pagó, en español para el cajero

  // Stripe: el PaymentIntent que cobra el lector. Cuando el lector ya no lo muestra, o no se pudo
  // cancelar, se lee el PaymentIntent antes de decir nada.
  QString payment_intent;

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
  void terminar(bool pagado, const std::optional<QString>& estado, const QString& motivo = {});
  // El estado del cobro en el proveedor cuando lo que se seguía no lo dice: pagado, terminado sin
  // pago (con su estado) o nada si sigue en curso o no se pudo leer.
  std::optional<std::pair<bool, QString>> leer_cobro();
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

// La terminal guardada en los ajustes, con un cobrador para la vida de un diálogo de cobro. Las
// pruebas acortan la espera de cada petición con `espera_ms`.
TerminalDeCobro terminal_de_cobro(Database& db, CobradorTerminal::ObtenerEmpleado empleado_getter, int espera_ms = 0);

}  // namespace bruvela
