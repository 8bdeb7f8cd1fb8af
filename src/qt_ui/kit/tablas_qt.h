#pragma once

// Las tablas se declaran por sus columnas; se ordenan por la clave cruda, nunca por el texto que muestran.

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <QAbstractTableModel>
#include <QMetaType>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

#include "nucleo/fila.h"

class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bruvela {

class Database;

// Clave de orden: ausente, sí/no, número, texto o tupla de claves. El orden es total: dos claves
// de clases distintas se ordenan por la clase (ausente < número < texto < tupla) y luego por valor.
class ClaveOrden {
 public:
  using Tupla = std::vector<ClaveOrden>;
  ClaveOrden() = default;
  ClaveOrden(std::nullopt_t) {}
  ClaveOrden(bool b) : v_(b) {}
  ClaveOrden(int i) : v_(std::int64_t{i}) {}
  ClaveOrden(long i) : v_(std::int64_t{i}) {}
  ClaveOrden(long long i) : v_(std::int64_t{i}) {}
  ClaveOrden(double d) : v_(d) {}
  ClaveOrden(const QString& s) : v_(s) {}
  ClaveOrden(const char* s) : v_(QString::fromUtf8(s)) {}
  ClaveOrden(const Valor& v);
  template <typename T>
  ClaveOrden(const std::optional<T>& o) {
    if (o) *this = ClaveOrden(*o);
  }
  static ClaveOrden tupla(std::initializer_list<ClaveOrden> elementos) { return ClaveOrden(Tupla(elementos)); }
  static ClaveOrden tupla(Tupla elementos) { return ClaveOrden(std::move(elementos)); }

  bool es_ausente() const { return std::holds_alternative<std::monostate>(v_); }
  // Para mensajes de prueba y depuración.
  QString texto() const;

 private:
  explicit ClaveOrden(Tupla t) : v_(std::move(t)) {}
  friend int comparar(const ClaveOrden& a, const ClaveOrden& b);
  std::variant<std::monostate, bool, std::int64_t, double, QString, Tupla> v_;
};

// -1, 0 o 1.
int comparar(const ClaveOrden& a, const ClaveOrden& b);
inline bool operator<(const ClaveOrden& a, const ClaveOrden& b) { return comparar(a, b) < 0; }
inline bool operator==(const ClaveOrden& a, const ClaveOrden& b) { return comparar(a, b) == 0; }

struct Columna {
  QString etiqueta;
  std::function<QString(const Fila&)> dibujar;
  int ancho = 120;
  std::function<ClaveOrden(const Fila&)> ordenar = {};  // sin ella, el texto que se dibuja
  bool centrada = false;
  std::function<std::optional<QString>(const Fila&)> color = {};  // color del texto de esta celda
};

// Lecturas de una celda para dibujar y ordenar: una columna que falta o viene nula no es un error.
QString texto_o_vacio(const Fila& f, const char* columna);
double real_o_cero(const Fila& f, const char* columna);
// El texto, o "—" cuando está vacío o falta.
QString texto_o_raya(const Fila& f, const char* columna);
// Ordena por el texto de una columna sin distinguir mayúsculas.
std::function<ClaveOrden(const Fila&)> orden_en_minusculas(const char* columna);

using ColorDeFila = std::function<std::optional<QString>(const Fila&)>;

class ModeloTabla : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ModeloTabla(std::vector<Columna> columnas, std::vector<Fila> filas = {}, ColorDeFila color_fila = {},
                       ColorDeFila fondo_fila = {}, QObject* parent = nullptr);
  void poner(std::vector<Fila> filas);
  // El tema o el color del negocio cambió: solo se vuelven a pedir los colores de cada celda.
  void colores_cambiados();
  const Fila* fila(int n) const;
  const std::vector<Fila>& filas() const { return filas_; }
  const std::vector<Columna>& columnas() const { return columnas_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::vector<Columna> columnas_;
  std::vector<Fila> filas_;
  ColorDeFila color_fila_;
  ColorDeFila fondo_fila_;
};

class OrdenPython : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  explicit OrdenPython(QObject* parent = nullptr);

 protected:
  bool lessThan(const QModelIndex& izquierda, const QModelIndex& derecha) const override;
};

// Un rojo de aviso no se queda sobre el fondo de la selección: el texto elegido va en blanco.
class SinRojoAlSeleccionar : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

inline constexpr int ANCHO_MINIMO = 60;

// Anchos de las columnas visibles para un ancho disponible, repartido por pesos.
std::vector<int> repartir_anchos(const std::vector<int>& pesos, int disponible);

class TablaProporcional : public QTableView {
  Q_OBJECT
 public:
  explicit TablaProporcional(const std::vector<Columna>& columnas, QWidget* parent = nullptr);
  // Úsese en lugar del de QTableView: vuelve a repartir el ancho.
  void setColumnHidden(int columna, bool oculta);
  void repartir();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  std::vector<int> pesos_;
  bool repartiendo_ = false;
};

inline constexpr int ALTO_RENGLON_TABLA = 30;     // el de cada renglón de armar_tabla
inline constexpr int ALTO_ENCABEZADO_TABLA = 40;  // lo que ocupa su encabezado

// Dentro de la ventana cada página va en un área con barras que le da su alto preferido: una tabla
// así no pide alto propio (solo el de su encabezado y `renglones`) y se reparte el que haya.
void alto_elastico(QTableView* tabla, int renglones);

std::pair<TablaProporcional*, OrdenPython*> armar_tabla(ModeloTabla* modelo, std::function<void()> al_doble_clic = {},
                                                        QWidget* parent = nullptr);
// Lo que armar_tabla le pone a toda vista, ya con su modelo: orden por encabezado, selección por
// renglón, alto fijo de renglón y los anchos de las columnas.
void preparar_vista(TablaProporcional* vista, const std::vector<Columna>& columnas,
                    std::function<void()> al_doble_clic = {});
// La barra de búsqueda de una página de lista y sus botones: junto a la búsqueda o, con `aparte`, en
// su propio renglón debajo (muchos botones no caben junto a ella en una pantalla de 1366).
void poner_barra_y_botones(QVBoxLayout* cuerpo, QHBoxLayout* barra, bool aparte,
                           const std::function<void(QHBoxLayout*)>& poner_botones);

// Base de las páginas de lista: búsqueda arriba con sus botones, la tabla y un pie.
// La página fija su propio estado y al final de su constructor llama a construir().
class PantallaTabla : public QWidget {
  Q_OBJECT
 public:
  using ObtenerEmpleado = std::function<std::optional<QString>()>;
  PantallaTabla(Database& db, ObtenerEmpleado empleado_getter = {}, bool oscuro = false, QWidget* parent = nullptr);

  virtual void refrescar();
  std::optional<Fila> fila_elegida() const;
  QPushButton* boton(const QString& texto, const QString& fondo, const QString& color_texto = QStringLiteral("white"),
                     const std::optional<QString>& hover = std::nullopt, std::function<void()> al_pulsar = {});

  bool oscuro = false;

 protected:
  virtual QString titulo() const { return {}; }
  virtual QString ayuda_busqueda() const { return {}; }
  virtual std::optional<QString> color_fila(const Fila&) const { return std::nullopt; }
  virtual std::optional<QString> fondo_fila(const Fila&) const { return std::nullopt; }
  virtual std::vector<Columna> columnas() = 0;
  virtual std::vector<Fila> buscar(const QString& texto) = 0;
  virtual void poner_botones(QHBoxLayout* /*barra*/) {}
  // Los botones en un renglón propio, bajo la búsqueda, cuando son muchos para compartirlo.
  virtual bool botones_aparte() const { return false; }
  virtual void al_doble_clic() {}
  virtual QString texto_pie(const std::vector<Fila>& /*filas*/) { return {}; }
  void construir();

 public:
  Database& db;
  ObtenerEmpleado empleado_getter;
  QHBoxLayout* barra = nullptr;
  QLineEdit* busqueda = nullptr;
  ModeloTabla* modelo = nullptr;
  TablaProporcional* tabla = nullptr;
  OrdenPython* proxy = nullptr;
  QLabel* pie = nullptr;
};

}  // namespace bruvela

Q_DECLARE_METATYPE(bruvela::ClaveOrden)
