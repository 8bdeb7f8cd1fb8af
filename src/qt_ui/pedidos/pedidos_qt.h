#pragma once

// El tablero de las órdenes de lavado: la lista del trabajo pendiente y, a la vez, de lo que deben
// los clientes (la orden es la única forma de pago que deja saldo). Aquí también los dos diálogos
// con que se cobra un abono y se decide la entrega de una orden que todavía debe.

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QDialog>
#include <QString>

#include "nucleo/fila.h"
#include "nucleo/registros.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "qt_ui/kit/tablas_qt.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace bruvela {

class Database;

inline const QString TODOS_LOS_ESTADOS = QStringLiteral("Todos");
// Por debajo de esto una orden ya no debe; también es el abono más chico.
inline constexpr double CENTAVO = 0.005;
inline const QString TEXTO_ESTADO = QStringLiteral("#000000");
inline const QString COLOR_FILA_VENCIDA = QStringLiteral("#ffcdd2");
inline const QString COLOR_FILA_URGENTE = QStringLiteral("#ffe0b2");
inline constexpr double HORAS_ENTREGA_URGENTE = 4;

struct ColoresEstado {
  QString fuerte;  // el botón del estado elegido
  QString palido;  // los demás
};
const std::map<QString, ColoresEstado>& COLORES_ESTADO();

// ----- Lo que el tablero calcula de cada orden -----
double pagado_de(const Fila& orden);
double saldo_de(const Fila& orden);
bool orden_debe(const Fila& orden);
// "entregada", "—" o la cuenta regresiva; sin color: el de la tabla.
struct CuentaRegresiva {
  QString texto;
  std::optional<QString> color;
};
CuentaRegresiva cuenta_regresiva(const Fila& orden, const QDateTime& ahora);
// Se juzga por el tiempo que falta, no por el estado; una orden entregada no se pinta.
std::optional<QString> fondo_de_orden(const Fila& orden, const QDateTime& ahora);
// "Sin saldo por cobrar" o "Por cobrar: …" con su color, sobre las órdenes dadas.
struct LineaPorCobrar {
  QString texto;
  QString color;
};
LineaPorCobrar linea_por_cobrar(const std::vector<Fila>& ordenes);
// El estado que sigue; sin estado conocido, el primero; ya entregada, ninguno.
std::optional<QString> estado_siguiente(const std::optional<QString>& estado);

// ----- Diálogos -----

// Cuánto abona el cliente: de 0 al saldo, empezando en el saldo completo.
class DialogoRegistrarAbono : public QDialog {
  Q_OBJECT
 public:
  DialogoRegistrarAbono(QWidget* parent, const std::optional<QString>& cliente, double saldo);
  void registrar();

  std::optional<double> monto;  // puesto al aceptar
  QDoubleSpinBox* campo = nullptr;
  QPushButton* boton_registrar = nullptr;
  QPushButton* boton_cancelar = nullptr;
};

// Se ejecuta al construirse; luego `eleccion` dice "cobrar", "entregar" o nada (cancelado).
class DialogoEntregarConSaldo : public QDialog {
  Q_OBJECT
 public:
  DialogoEntregarConSaldo(QWidget* parent, const Fila& orden, double saldo);

  std::optional<QString> eleccion;
  QPushButton* boton_cobrar = nullptr;
  QPushButton* boton_entregar = nullptr;
  QPushButton* boton_cancelar = nullptr;

 private:
  void elegir(const QString& e);
};

class DialogoPedidosEspeciales : public DialogoQueCabe {
  Q_OBJECT
 public:
  using ObtenerEmpleado = std::function<std::optional<QString>()>;
  // Muestra el ticket de una venta ya leída; las pruebas ponen el suyo.
  using MostrarTicket = std::function<void(QWidget* padre, Database& db, const VentaConDetalle& venta)>;

  DialogoPedidosEspeciales(QWidget* parent, Database& db, ObtenerEmpleado empleado_getter = {},
                           bool solo_con_saldo = false);

  void recargar();
  // El mismo estado otra vez quita el filtro.
  void elegir_estado(const QString& estado);
  std::optional<QString> estado_elegido() const { return estado_; }
  void avanzar_estado();
  void registrar_abono();
  void abrir_historial();
  void exportar();
  std::optional<Fila> orden_elegida() const;
  // Deja elegida la orden con ese id, si está en la lista.
  bool elegir_orden(std::int64_t id);

  MostrarTicket mostrar_ticket;

  std::map<QString, QPushButton*> botones_estado;
  QLabel* ayuda_estado = nullptr;
  QCheckBox* solo_los_que_deben = nullptr;
  ModeloTabla* modelo = nullptr;
  TablaProporcional* tabla = nullptr;
  OrdenPython* proxy = nullptr;
  QLabel* por_cobrar = nullptr;
  QPushButton* boton_avanzar = nullptr;
  QPushButton* boton_abonar = nullptr;
  QPushButton* boton_historial = nullptr;
  QPushButton* boton_exportar = nullptr;
  QPushButton* boton_cerrar = nullptr;

 private:
  std::vector<Columna> columnas();
  void pintar_estados();
  // Cobra un abono de la orden; devuelve si se registró.
  bool cobrar(std::int64_t id, bool con_ticket);
  void ver_ticket(std::int64_t id);
  std::optional<QString> usuario() const;

  Database& db_;
  ObtenerEmpleado empleado_getter_;
  std::optional<QString> estado_;
  QDateTime ahora_;  // el de la última recarga: textos, colores y orden van con el mismo
};

}  // namespace bruvela
