#pragma once

// La página de reportes y balance: cómo le fue al negocio en un periodo (balance, órdenes de lavado,
// lo que más y menos se vende, el stock bajo, cada venta y los últimos turnos) y sus dos reportes.

#include <functional>
#include <map>
#include <optional>
#include <utility>

#include <QString>
#include <QWidget>

#include "nucleo/fila.h"
#include "nucleo/registros.h"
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

  void refrescar() override;
  void poner_oscuro(bool oscuro) override;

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
  ModeloTabla* modelo_ventas = nullptr;
  ModeloTabla* modelo_turnos = nullptr;
  TablaProporcional* tabla_ventas = nullptr;
  OrdenPython* proxy_ventas = nullptr;
  TablaProporcional* tabla_turnos = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void acomodar_tablas();
  void al_cambiar_fecha();
  void poner_cifra(const QString& clave, const QString& valor);
  double caja_inicial();

  Database& db_;
  bool oscuro_ = false;
  std::map<QString, QString> cifras_;
  QGridLayout* rejilla_tablas_ = nullptr;
  QWidget* caja_stock_ = nullptr;
  int ancho_tres_tablas_ = 0;  // lo que piden los rankings y el stock bajo en un solo renglón
  bool stock_en_fila_ = true;
};

}  // namespace bruvela
