#pragma once

// Lo que comparten las páginas de clientes y de proveedores: la lista con sus cuatro botones (alta,
// edición, historial de compras y baja) y la ventana del historial de compras de una persona.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "nucleo/fila.h"
#include "qt_ui/kit/pagina_qt.h"
#include "qt_ui/kit/pantalla_qt.h"
#include "qt_ui/kit/tablas_qt.h"

class QLabel;
class QPushButton;

namespace bruvela {

class PantallaPersonas : public PantallaTabla, public Pagina {
  Q_OBJECT
 public:
  void refrescar() override;
  void poner_oscuro(bool v) override;

  void agregar();
  void editar();
  void ver_historial();
  void eliminar();

  QPushButton* boton_agregar = nullptr;
  QPushButton* boton_editar = nullptr;
  QPushButton* boton_historial = nullptr;
  QPushButton* boton_eliminar = nullptr;  // nulo sin permiso de eliminar

 protected:
  // `texto_agregar`: el botón de alta ("+ Agregar cliente"). `on_cambio`: tras cada alta, edición o
  // baja, ya recargada la página.
  PantallaPersonas(Database& db, ObtenerEmpleado empleado_getter, bool oscuro, QString texto_agregar,
                   bool puede_eliminar, std::function<void()> on_cambio, QWidget* parent);
  // La página hija lo llama al final de su constructor, en lugar de construir().
  void armar();

  // Abre el formulario (de alta sin fila); true cuando guardó.
  virtual bool abrir_formulario(const std::optional<Fila>& fila) = 0;
  virtual void abrir_historial(const Fila& fila) = 0;
  virtual void eliminar_en_almacen(std::int64_t id) = 0;

  void poner_botones(QHBoxLayout* barra) override;
  void al_doble_clic() override { editar(); }

 private:
  void al_cambiar_seleccion();
  void avisar_cambio();
  // Abre el formulario y, si guardó, recarga y avisa; una lista que no se pudo leer lo dice.
  void formulario(const std::optional<Fila>& fila);

  QString texto_agregar_;
  bool puede_eliminar_;
  std::function<void()> on_cambio_;
};

// El historial de compras de una persona: un resumen, la tabla y, si no hay nada, por qué.
// Se ajusta al mostrarse: la banda lleva el nombre, que puede ser largo.
class DialogoHistorialPersona : public DialogoQueCabe {
  Q_OBJECT
 public:
  QLabel* resumen = nullptr;
  ModeloTabla* modelo = nullptr;
  TablaProporcional* tabla = nullptr;
  QLabel* sin_compras = nullptr;  // nulo cuando hay compras

 protected:
  DialogoHistorialPersona(QWidget* padre, const Fila& persona, int ancho_minimo);
  void armar(const QString& texto_resumen, std::vector<Columna> columnas, std::vector<Fila> filas,
             const QString& texto_vacio);

 private:
  QString titulo_;
};

}  // namespace bruvela
