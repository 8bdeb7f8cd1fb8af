#pragma once

// Las listas que crecen con la tienda: un modelo que trae sus filas de a una página conforme la
// vista baja, ordena en SQL (por la columna del encabezado o, sin ella, por su orden de siempre) y
// una página base con la búsqueda arriba, sus botones, la tabla y un pie con los totales de SQL.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QTimer>
#include <QWidget>

#include "nucleo/lista_paginada.h"
#include "qt_ui/kit/tablas_qt.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace bruvela {

class Database;

// Una columna y la expresión SQL por la que se ordena (vacía: esa columna no ordena).
struct ColumnaPaginada {
  Columna columna;
  std::string clave_sql;
};

class ModeloPaginado : public QAbstractTableModel {
  Q_OBJECT
 public:
  inline static constexpr int FILAS_POR_PAGINA = 200;
  using LeerPagina =
      std::function<std::vector<Fila>(const OrdenPagina&, const std::optional<CursorPagina>&, int cuantas)>;

  ModeloPaginado(std::vector<ColumnaPaginada> columnas, OrdenPagina por_omision, LeerPagina leer,
                 ColorDeFila fondo_fila = {}, QObject* parent = nullptr);

  // Vuelve a leer desde la primera página (un reinicio del modelo).
  void reiniciar();
  // El tema cambió: los colores de todas las celdas se vuelven a pedir, sin reiniciar nada.
  void colores_cambiados();
  const Fila* fila(int n) const;
  const std::vector<Fila>& filas() const { return filas_; }
  const std::vector<Columna>& columnas() const { return columnas_; }
  const OrdenPagina& orden() const { return orden_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  // Columna -1 (sin indicador): el orden de siempre.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

 private:
  std::vector<Fila> leer_siguiente();

  std::vector<Columna> columnas_;
  std::vector<std::string> claves_;
  OrdenPagina por_omision_;
  OrdenPagina orden_;
  LeerPagina leer_;
  ColorDeFila fondo_fila_;
  std::vector<Fila> filas_;
  bool agotada_ = true;
  bool cambiando_ = false;  // entre el aviso de un cambio y su fin: no se pide otra página
};

// Base de las páginas de lista larga. La página fija su estado y al final de su constructor llama a
// construir(), que arma la pantalla sin leer nada: la primera lectura es el primer refrescar().
class PantallaPaginada : public QWidget {
  Q_OBJECT
 public:
  using ObtenerEmpleado = std::function<std::optional<QString>()>;
  // Lo que se espera tras la última tecla antes de buscar: teclear un nombre es una sola búsqueda.
  inline static constexpr int MS_PAUSA_BUSQUEDA = 250;

  PantallaPaginada(Database& db, ObtenerEmpleado empleado_getter = {}, bool oscuro = false, QWidget* parent = nullptr);

  virtual void refrescar();
  std::optional<Fila> fila_elegida() const;
  QPushButton* boton(const QString& texto, const QString& fondo, const QString& color_texto = QStringLiteral("white"),
                     std::function<void()> al_pulsar = {});
  // Si ya se leyó alguna vez (la ventana no refresca lo que nadie ha visto).
  bool leida() const { return leida_; }

  bool oscuro = false;

 protected:
  virtual QString titulo() const { return {}; }
  virtual QString ayuda_busqueda() const { return {}; }
  virtual std::optional<QString> fondo_fila(const Fila&) const { return std::nullopt; }
  virtual std::vector<ColumnaPaginada> columnas() = 0;
  virtual OrdenPagina orden_por_omision() const = 0;
  virtual std::vector<Fila> leer(const QString& busqueda, const OrdenPagina& orden,
                                 const std::optional<CursorPagina>& despues_de, int cuantas) = 0;
  virtual QString texto_pie(const QString& /*busqueda*/) { return {}; }
  virtual void poner_botones(QHBoxLayout* /*barra*/) {}
  // Los botones en su propio renglón, bajo la búsqueda.
  virtual bool botones_aparte() const { return false; }
  virtual void al_doble_clic() {}
  virtual void al_cambiar_seleccion() {}
  void construir();

 public:
  Database& db;
  ObtenerEmpleado empleado_getter;
  QLineEdit* busqueda = nullptr;
  QHBoxLayout* barra = nullptr;  // la búsqueda y los botones
  ModeloPaginado* modelo = nullptr;
  TablaProporcional* tabla = nullptr;
  QLabel* pie = nullptr;
  QTimer pausa_busqueda;

 private:
  void volver_a_elegir();
  bool leida_ = false;
  bool reiniciando_ = false;
  std::optional<Valor> elegida_antes_;
  // La búsqueda con que se leyó la primera página: las siguientes siguen con ella aunque se esté
  // tecleando otra (si no, su cursor no serviría para el filtro nuevo).
  QString busqueda_leida_;
};

}  // namespace bruvela
