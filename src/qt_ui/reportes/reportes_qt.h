#pragma once

// La página de reportes y balance: cómo le fue al negocio en un periodo (balance, órdenes de lavado,
// lo que más y menos se vende, el stock bajo, cada venta y los últimos turnos) y sus dos reportes.

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QWidget>

#include "nucleo/fila.h"
#include "nucleo/registros.h"
#include "nucleo/trabajo_aparte.h"
#include "qt_ui/kit/lista_paginada_qt.h"
#include "qt_ui/kit/pagina_qt.h"
#include "qt_ui/kit/tablas_qt.h"

class QCheckBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QPushButton;

namespace bruvela {

class Database;

inline constexpr double TOLERANCIA = 0.005;

// Todo lo que muestra la página para un periodo, leído de una vez (en el trabajador).
struct LecturaReportes {
  ResumenPeriodo periodo;
  ResumenAbonosPeriodo abonos;
  ValorInventario inventario;
  bool hay_turno = false;
  std::vector<ProductoVendido> mas, menos;
  std::vector<Fila> stock, turnos;
};
LecturaReportes leer_reportes(Database& db, const std::optional<QString>& desde, const std::optional<QString>& hasta);
inline const QString FONDO_DESCUADRE = QStringLiteral("#ffe0e0");
inline const QString FONDO_DESCUADRE_OSCURO = QStringLiteral("#5a2a2a");

// El nombre del producto ("—" si falta) con " (tamaño / sabor)" de lo que tenga.
QString nombre_con_variante(const Fila& fila);
// "cuadró", "faltaron $…", "sobraron $…", o "—" mientras el turno no se cuenta.
QString texto_diferencia_turno(const Fila& turno);

class TabReportes : public QWidget, public Pagina {
  Q_OBJECT
 public:
  TabReportes(Database& db, std::function<QString()> empleado_getter = {}, bool oscuro = false,
              QWidget* parent = nullptr);

  // Pide las cifras del periodo al trabajador; la página dice "Calculando…" hasta que llegan. Pedir
  // el mismo periodo mientras se calcula no lo calcula dos veces; otro periodo se calcula después.
  void refrescar() override;
  void poner_oscuro(bool oscuro) override;
  bool calculando() const { return trabajo_.ocupado(); }
  // Cuántas lecturas completas se han pedido al trabajador.
  int lecturas_pedidas() const { return lecturas_pedidas_; }

  // ("yyyy-MM-dd", "yyyy-MM-dd") con el filtro puesto; (nada, nada) sin él.
  std::pair<std::optional<QString>, std::optional<QString>> rango() const;
  QString periodo_texto() const;
  ResumenBalance datos_del_balance(const std::optional<QString>& desde, const std::optional<QString>& hasta);

  void ver_todo();
  void exportar_balance();
  void exportar_ventas();

  // Lo último que se mostró de cada cifra (sin leer todavía: nada).
  const std::map<QString, QString>& cifras() const { return cifras_; }

  QCheckBox* filtrar = nullptr;
  QDateEdit* desde = nullptr;
  QDateEdit* hasta = nullptr;
  QPushButton* boton_ver_todo = nullptr;
  QPushButton* boton_exportar_balance = nullptr;
  QPushButton* boton_exportar_ventas = nullptr;
  std::map<QString, QLabel*> etiquetas;
  ModeloTabla* modelo_mas = nullptr;
  ModeloTabla* modelo_menos = nullptr;
  ModeloTabla* modelo_stock = nullptr;
  ModeloPaginado* modelo_ventas = nullptr;  // las del periodo, de a una página
  ModeloTabla* modelo_turnos = nullptr;
  TablaProporcional* tabla_ventas = nullptr;
  TablaProporcional* tabla_turnos = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void acomodar_tablas();
  void al_cambiar_fecha();
  void poner_cifra(const QString& clave, const QString& valor);
  double caja_inicial();

  using Periodo = std::pair<std::optional<QString>, std::optional<QString>>;
  void pedir_lectura(const Periodo& periodo);
  void aplicar(const LecturaReportes& l);
  void poner_ocupada(bool ocupada);

  Database& db_;
  bool oscuro_ = false;
  std::map<QString, QString> cifras_;
  QGridLayout* rejilla_tablas_ = nullptr;
  QWidget* caja_stock_ = nullptr;
  int ancho_tres_tablas_ = 0;  // lo que piden los rankings y el stock bajo en un solo renglón
  bool stock_en_fila_ = true;
  TrabajoAparte trabajo_;
  std::optional<Periodo> en_curso_;
  std::optional<Periodo> pendiente_;
  std::optional<Periodo> periodo_ventas_;
  int lecturas_pedidas_ = 0;

 public:
  QLabel* aviso_calculando = nullptr;
};

}  // namespace bruvela
