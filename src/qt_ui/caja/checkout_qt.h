#pragma once

// El cobro: método de pago, cliente, con cuánto paga y el cambio; para una orden de lavado también
// la entrega y las instrucciones. Aquí se registra la venta; quien abre el diálogo muestra el ticket.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QDialog>
#include <QString>
#include <QStringList>

#include "nucleo/fila.h"
#include "nucleo/metodos_pago.h"
#include "nucleo/registros.h"
#include "qt_ui/cobros/cobro_en_terminal_qt.h"

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace bruvela {

class Database;

inline const QString CLIENTE_MOSTRADOR = QStringLiteral("Cliente Mostrador");

class DialogoClienteRapido : public QDialog {
  Q_OBJECT
 public:
  DialogoClienteRapido(QWidget* parent, Database& db, const QString& sugerido = QString());

  // Después de aceptar: el cliente creado.
  std::optional<std::int64_t> id() const { return id_; }
  QString nombre() const { return nombre_creado_; }

  QLineEdit* campo_nombre = nullptr;
  QLineEdit* campo_telefono = nullptr;
  QLineEdit* campo_correo = nullptr;
  QPushButton* boton_guardar = nullptr;

  void guardar();

 private:
  Database& db_;
  std::optional<std::int64_t> id_;
  QString nombre_creado_;
};

class DialogoFinalizarVenta : public QDialog {
  Q_OBJECT
 public:
  using ObtenerEmpleado = std::function<std::optional<QString>()>;

  DialogoFinalizarVenta(QWidget* parent, Database& db, std::vector<RenglonCarrito> carrito,
                        ObtenerEmpleado empleado_getter = {}, TerminalDeCobro terminal = {});

  // La venta registrada; sin valor mientras no se registre.
  std::optional<std::int64_t> venta_id() const { return venta_id_; }

  double subtotal() const { return subtotal_; }
  double total() const { return total_; }
  double ahorro() const { return ahorro_; }
  double descuento_porcentaje() const { return descuento_; }
  bool cobro_aprobado() const { return aprobado_; }
  // Fecha y hora de entrega como se guardan ("2026-08-25 18:00").
  QString momento_entrega() const;
  std::optional<Fila> cliente_elegido() const;

  // ----- Acciones (los botones llaman a estas) -----
  void cambiar_metodo();
  void recalcular_total();
  void recalcular_cambio();
  void nuevo_cliente();
  void cobrar_en_terminal();
  void confirmar();
  void reject() override;

  // ----- Lo que se ve, para quien maneja el diálogo -----
  QComboBox* caja_cliente = nullptr;
  QComboBox* caja_metodo = nullptr;
  QDoubleSpinBox* campo_monto = nullptr;
  QDateEdit* campo_fecha = nullptr;
  QComboBox* caja_hora = nullptr;
  QPlainTextEdit* campo_instrucciones = nullptr;
  QLabel* etiqueta_cliente = nullptr;
  QLabel* etiqueta_monto = nullptr;
  QLabel* etiqueta_total = nullptr;
  QLabel* etiqueta_ahorro = nullptr;
  QLabel* etiqueta_cambio = nullptr;
  QLabel* etiqueta_faltan = nullptr;
  QLabel* estado_terminal = nullptr;
  QWidget* marco_orden = nullptr;
  QPushButton* boton_terminal = nullptr;
  QPushButton* boton_confirmar = nullptr;
  QPushButton* boton_cancelar = nullptr;

 private:
  bool es_orden() const;
  QString metodo_guardado() const;
  bool pide_monto() const;
  void llenar_clientes();
  void recalcular_faltan();
  void poner_estado(const QString& texto, const QString& color);
  void olvidar_cobro();
  // Un cobro aprobado estorba a un cambio de total o de método: se pregunta si devolverlo. Verdadero
  // si se devolvió (el cambio sigue), falso si se conserva (el cambio se deshace).
  bool dejar_cobro_aprobado(const QString& cambio);
  void pintar_boton_terminal();
  QString resumen() const;
  void registrar();
  std::optional<QString> usuario() const;

  Database& db_;
  std::vector<RenglonCarrito> carrito_;
  ObtenerEmpleado empleado_getter_;
  TerminalDeCobro terminal_;
  std::vector<Fila> clientes_;  // activos, en el orden del almacén

  double subtotal_ = 0;
  double total_ = 0;
  double ahorro_ = 0;
  double descuento_ = 0;

  bool aprobado_ = false;
  std::optional<std::int64_t> cobro_id_;
  double monto_cobrado_ = 0;
  CobroEnTerminal cobro_aprobado_;
  QString cliente_cobrado_;  // el texto del cliente con el que se cobró
  bool cobrando_ = false;

  bool guardando_ = false;
  std::optional<std::int64_t> venta_id_;
};

// Para la caja: abre el cobro del carrito y devuelve la venta registrada, o nada si se canceló.
std::optional<std::int64_t> cobrar_carrito(QWidget* padre, Database& db, const std::vector<RenglonCarrito>& carrito,
                                           const DialogoFinalizarVenta::ObtenerEmpleado& empleado_getter);

}  // namespace bruvela
