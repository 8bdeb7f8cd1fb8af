#pragma once

// La ventana principal: el riel de navegación y la pila de páginas, hechos desde el registro de
// páginas, las teclas de función, lo que se revisa antes de cerrar y el cambio de usuario.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "nucleo/fila.h"
#include "nucleo/registros.h"
#include "qt_ui/kit/pagina_qt.h"
#include "qt_ui/kit/registro_paginas_qt.h"

class QAction;
class QLabel;
class QPushButton;
class QScrollArea;
class QShortcut;
class QStackedWidget;

namespace bruvela {

class BarraSuperior;
class BuscadorDeActualizaciones;
class Database;
class RespaldoPeriodico;
namespace movil {
class ServidorMovil;
}

// La red de seguridad de una página que no se pudo construir.
class PantallaPendiente : public QWidget {
  Q_OBJECT
 public:
  explicit PantallaPendiente(const QString& titulo, QWidget* parent = nullptr);
};

class VentanaPrincipal : public QWidget {
  Q_OBJECT
 public:
  inline static constexpr int ANCHO_COMODO = 1600;
  inline static constexpr int ALTO_COMODO = 900;

  VentanaPrincipal(Database& db, const Fila& empleado, std::optional<bool> oscuro = std::nullopt);
  ~VentanaPrincipal() override;

  static QString etiqueta_de(const QString& ident);

  void mostrar(const QString& ident);
  void repintar();
  void tras_configurar();
  void cambiar_tema(bool oscuro);
  void aplicar_atajos();
  void alternar_plegado();
  void aplicar_plegado();
  void pintar_rail();
  void cambiar_usuario();
  // Refresca todas las páginas; si alguna falla, lo dice una sola vez.
  void refrescar_todas();
  // Antes de cerrar la base (al importar otra): los relojes dejan de pedirle cosas.
  void detener_relojes();

  Database& db() const { return db_; }
  const Fila& empleado() const { return empleado_; }
  bool oscuro() const { return oscuro_; }
  bool plegado() const { return plegado_; }
  // Retirada por un cambio de usuario: ya no es la ventana en uso.
  bool retirada() const { return retirada_; }
  const std::optional<QString>& pantalla_actual() const { return pantalla_actual_; }
  QStackedWidget* paginas() const { return paginas_; }
  BuscadorDeActualizaciones* buscador_actualizaciones() const { return buscador_; }
  QWidget* pagina_actual() const;
  QWidget* pagina_en(int posicion) const;
  QWidget* pagina(const QString& ident) const;
  // Los identificadores del riel en su orden, y el botón de cada uno.
  QStringList idents() const;
  QPushButton* boton_de(const QString& ident) const;
  // La página que lleva las ventas en espera (la Caja), para los contadores de la barra.
  PaginaCaja* caja() const;

  // ----- Barra superior, relojes y avisos -----
  inline static constexpr int MS_ENTRE_CONTADORES = 30000;
  inline static constexpr int INTERVALO_RESPALDO_PERIODICO_MS = 1200000;
  BarraSuperior* barra() const { return barra_; }
  void actualizar_contadores();
  void pintar_turno();
  void avisar_del_respaldo_externo();
  // Abre el tablero de órdenes de lavado; las pruebas ponen el suyo.
  std::function<void(VentanaPrincipal&)> abrir_pedidos;

  // ----- El servidor del teléfono -----
  inline static constexpr int MS_ENTRE_MIRADAS_AL_TELEFONO = 1500;
  // Lo enciende; false si su puerto está ocupado (el programa sigue sin el enlace del teléfono).
  bool encender_movil();
  // Lo apaga y espera a que su hilo termine, con su conexión a la base (antes de reemplazar el archivo).
  void apagar_movil();
  movil::ServidorMovil* servidor_movil() const { return servidor_movil_.get(); }
  // Si el teléfono cambió algo desde la última mirada: refresca la página a la vista y los contadores.
  void mirar_el_telefono();

  // La acción "Tema oscuro" del menú.
  QAction* accion_tema = nullptr;

 protected:
  void closeEvent(QCloseEvent* evento) override;
  void resizeEvent(QResizeEvent* evento) override;

 private:
  struct BotonRail {
    QString ident, etiqueta, ayuda, fondo, texto;
    QPushButton* boton = nullptr;
    // Solo las entradas fijas: de dónde sale su color al repintar.
    std::function<std::pair<QString, QString>(Database&)> colores;
  };

  QString titulo() const;
  QString nombre_del_negocio() const;
  void agregar_boton(const EntradaPagina& e, const QString& fondo, const QString& texto);
  void agregar_pagina(const QString& ident, QWidget* pagina);
  QWidget* construir_pagina(const EntradaPagina& e);
  ContextoPagina contexto();
  // La primera página con algo pendiente lo avisa con `aviso` y lleva a resolverlo; false si no hay.
  bool atender_pendiente(QString PendienteDePagina::*aviso);
  void pintar_boton(const BotonRail& b, bool activo);
  // La causa cuando el refresco falló (queda anotado); nullopt cuando salió bien.
  std::optional<QString> refrescar_pagina(Pagina& p, const QString& ident);
  bool se_puede_cerrar();
  bool hay_turno_abierto();
  void respaldo_al_salir();
  // Cierra sin las revisiones ni el respaldo de salida: el cambio de usuario ya arregló todo.
  void retirar();

  Database& db_;
  Fila empleado_;
  bool oscuro_ = false;
  bool es_admin_ = false;
  PermisosCajero permisos_;
  bool plegado_ = false;
  std::optional<QString> pantalla_actual_;
  BuscadorDeActualizaciones* buscador_ = nullptr;
  BarraSuperior* barra_ = nullptr;
  QScrollArea* marco_barra_ = nullptr;
  std::unique_ptr<RespaldoPeriodico> respaldo_periodico_;
  QTimer reloj_contadores_, reloj_respaldo_;
  std::shared_ptr<movil::ServidorMovil> servidor_movil_;
  long long marca_telefono_ = 0;
  QTimer reloj_telefono_;
  void accion_turno();
  void ajustar_barra();

  QWidget* rail_ = nullptr;
  QScrollArea* marco_rail_ = nullptr;
  QPushButton* plegar_ = nullptr;
  std::vector<QLabel*> titulos_;
  std::vector<QString> colores_titulos_;
  std::vector<BotonRail> botones_;
  QStackedWidget* paginas_ = nullptr;
  std::map<QString, QWidget*> por_ident_;
  std::map<QString, QWidget*> marcos_;
  // Las páginas que ya se mostraron: las demás no se leen hasta su primera vista.
  std::set<QString> vistas_;
  std::vector<QShortcut*> atajos_;

  bool revisando_cierre_ = false;
  bool retirada_ = false;
};

}  // namespace bruvela
