#pragma once

// Quién hizo qué y cuándo: la bitácora de la auditoría, solo para leer y exportar.

#include <map>

#include "nucleo/fila.h"
#include "qt_ui/kit/pagina_qt.h"
#include "qt_ui/kit/tablas_qt.h"

class QPushButton;

namespace bruvela {

class Database;

// La etiqueta de cada código de acción de la auditoría.
const std::map<QString, QString>& ETIQUETAS_ACCION();
// La etiqueta de un código; uno desconocido tal cual, uno vacío como "—".
QString etiqueta_accion(const QString& codigo);

class TabAuditoria : public PantallaTabla, public Pagina {
  Q_OBJECT
 public:
  TabAuditoria(Database& db, ObtenerEmpleado empleado_getter = {}, bool oscuro = false, QWidget* parent = nullptr);

  void refrescar() override { PantallaTabla::refrescar(); }
  void poner_oscuro(bool v) override { oscuro = v; }

  void exportar();
  // El texto del filtro que lleva el reporte.
  QString texto_filtro() const;

  QPushButton* boton_exportar = nullptr;

 protected:
  QString titulo() const override;
  QString ayuda_busqueda() const override;
  std::vector<Columna> columnas() override;
  std::vector<Fila> buscar(const QString& texto) override;
  void poner_botones(QHBoxLayout* barra) override;
  QString texto_pie(const std::vector<Fila>& filas) override;
};

}  // namespace bruvela
