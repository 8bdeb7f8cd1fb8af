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

// Alta, edición, historial de compras y baja de la persona elegida en una lista, la lea como la lea.
class AccionesPersonas {
 public:
  virtual ~AccionesPersonas() = default;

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
  AccionesPersonas(QString texto_agregar, bool puede_eliminar, std::function<void()> on_cambio);

  using HacerBoton = std::function<QPushButton*(const QString& texto, const QString& fondo, const QString& color,
                                                std::function<void()> al_pulsar)>;
  void poner_botones_personas(QHBoxLayout* barra, const HacerBoton& boton);
  void habilitar_botones(bool hay_eleccion);

  virtual QWidget* ventana_personas() = 0;
  virtual std::optional<Fila> persona_elegida() const = 0;
  virtual void recargar_personas() = 0;
  virtual void olvidar_eleccion() = 0;
  // Abre el formulario (de alta sin fila); true cuando guardó.
  virtual bool abrir_formulario(const std::optional<Fila>& fila) = 0;
  virtual void abrir_historial(const Fila& fila) = 0;
  virtual void eliminar_en_almacen(std::int64_t id) = 0;

 private:
  void avisar_cambio();
  // Abre el formulario y, si guardó, recarga y avisa; una lista que no se pudo leer lo dice.
  void formulario(const std::optional<Fila>& fila);

  QString texto_agregar_;
  bool puede_eliminar_;
  std::function<void()> on_cambio_;
};

// La lista de personas leída entera (los proveedores: pocos).
class PantallaPersonas : public PantallaTabla, public Pagina, public AccionesPersonas {
  Q_OBJECT
 public:
  void refrescar() override;
  void poner_oscuro(bool v) override;

 protected:
  PantallaPersonas(Database& db, ObtenerEmpleado empleado_getter, bool oscuro, QString texto_agregar,
                   bool puede_eliminar, std::function<void()> on_cambio, QWidget* parent);
  // La página hija lo llama al final de su constructor, en lugar de construir().
  void armar();

  void poner_botones(QHBoxLayout* barra) override;
  void al_doble_clic() override { editar(); }

  QWidget* ventana_personas() override { return this; }
  std::optional<Fila> persona_elegida() const override { return fila_elegida(); }
  void recargar_personas() override { refrescar(); }
  void olvidar_eleccion() override;

 private:
  void al_cambiar_seleccion();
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
