#pragma once

// Los clientes: la página con su lista, el formulario de alta y edición y la ventana de lo que ha comprado.

#include <optional>

#include <QDialog>

#include "nucleo/fila.h"
#include "nucleo/registros.h"
#include "qt_ui/kit/lista_paginada_qt.h"
#include "qt_ui/personas/personas_comun_qt.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

namespace bruvela {

class Database;

class FormularioCliente : public QDialog {
  Q_OBJECT
 public:
  // Con `cliente` edita esa fila; sin ella da de alta.
  FormularioCliente(QWidget* padre, Database& db, std::optional<Fila> cliente = std::nullopt);

  // Revisa, guarda y acepta; si algo falta o el almacén lo rechaza, avisa y deja todo lo capturado.
  void guardar();

  bool guardado = false;

  QLineEdit* nombre = nullptr;
  QLineEdit* telefono = nullptr;
  QLineEdit* correo = nullptr;
  QLineEdit* direccion = nullptr;
  QLineEdit* rfc = nullptr;
  QLineEdit* codigo_postal_fiscal = nullptr;
  QComboBox* regimen_fiscal = nullptr;
  QComboBox* uso_cfdi = nullptr;
  QDoubleSpinBox* descuento = nullptr;
  QCheckBox* con_tarjeta = nullptr;
  QLineEdit* numero_tarjeta = nullptr;
  QCheckBox* con_limite = nullptr;
  QDoubleSpinBox* limite_credito = nullptr;

 private:
  DatosCliente leer() const;
  Database& db_;
  std::optional<Fila> cliente_;
  DatosCliente inicial_;  // lo que el formulario mostró al abrir: solo se escribe lo que difiere
};

class DialogoHistorialCompras : public DialogoHistorialPersona {
  Q_OBJECT
 public:
  DialogoHistorialCompras(QWidget* padre, Database& db, const Fila& cliente);
};

// Miles de clientes: la lista se lee por páginas, ordenada y buscada en SQL, con el conteo de SQL.
class TabClientes : public PantallaPaginada, public Pagina, public AccionesPersonas {
  Q_OBJECT
 public:
  TabClientes(Database& db, ObtenerEmpleado empleado_getter = {}, bool oscuro = false, bool puede_eliminar = true,
              QWidget* parent = nullptr);

  void refrescar() override;
  void poner_oscuro(bool v) override {
    oscuro = v;
    modelo->colores_cambiados();
  }

 protected:
  QString titulo() const override;
  QString ayuda_busqueda() const override;
  std::vector<ColumnaPaginada> columnas() override;
  OrdenPagina orden_por_omision() const override;
  std::vector<Fila> leer(const QString& busqueda, const OrdenPagina& orden,
                         const std::optional<CursorPagina>& despues_de, int cuantas) override;
  QString texto_pie(const QString& busqueda) override;
  void poner_botones(QHBoxLayout* barra) override;
  void al_doble_clic() override { editar(); }
  void al_cambiar_seleccion() override;

  QWidget* ventana_personas() override { return this; }
  std::optional<Fila> persona_elegida() const override { return fila_elegida(); }
  void recargar_personas() override { refrescar(); }
  void olvidar_eleccion() override;
  bool abrir_formulario(const std::optional<Fila>& fila) override;
  void abrir_historial(const Fila& fila) override;
  void eliminar_en_almacen(std::int64_t id) override;

 private:
  // El pie sin cliente elegido o con él; `clientes_` es el conteo de SQL de la última lectura.
  QString pie_actual() const;
  long long clientes_ = 0;
};

}  // namespace bruvela
