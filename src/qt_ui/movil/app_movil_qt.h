#pragma once

// La página de Bruvela Móvil: vincular un teléfono con su código QR, a nombre de un empleado, y ver
// lo que llegó de los teléfonos. Solo muestra el servidor (y lo enciende si no arrancó); nunca lo apaga.

#include <memory>
#include <optional>

#include <QTimer>
#include <QWidget>

#include "nucleo/fila.h"
#include "qt_ui/kit/pagina_qt.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace bruvela {

class Database;
namespace movil {
class ServidorMovil;
}

class TabAppMovil : public QWidget, public Pagina {
  Q_OBJECT
 public:
  inline static constexpr int MS_ENTRE_VIGILANCIAS = 1000;

  TabAppMovil(Database& db, std::shared_ptr<movil::ServidorMovil> servidor, bool oscuro = false,
              QWidget* parent = nullptr);

  void refrescar() override;
  void poner_oscuro(bool oscuro) override { oscuro_ = oscuro; }

  // El texto que lleva el código: negocio, clave, puerto y, si lo hay, el dueño elegido.
  QString texto_del_codigo();
  // El texto del código que se ve ahora; vacío si está oculto.
  const QString& texto_mostrado() const { return texto_mostrado_; }
  const std::optional<Fila>& dueno() const { return dueno_; }
  bool vigilando() const { return reloj_.isActive(); }

  QLabel* codigo() const { return qr_; }
  QLabel* estado() const { return estado_; }
  QPushButton* boton_principal() const { return principal_; }
  QPushButton* boton_desvincular() const { return desvincular_; }
  QPlainTextEdit* bitacora() const { return bitacora_; }

 protected:
  void hideEvent(QHideEvent* evento) override;

 private:
  void pintar();
  void alternar_codigo();
  bool mostrar_qr();
  void ocultar_qr();
  bool encender();
  std::optional<Fila> preguntar_de_quien();
  void desvincular_todos();
  void vigilar();
  void ir_al_final_de_la_bitacora();

  Database& db_;
  std::shared_ptr<movil::ServidorMovil> servidor_ptr_;
  movil::ServidorMovil& servidor_;
  bool oscuro_ = false;
  std::optional<Fila> dueno_;
  QString texto_mostrado_;
  QTimer reloj_;

  QLabel* qr_ = nullptr;
  QLabel* estado_ = nullptr;
  QPushButton* principal_ = nullptr;
  QPushButton* desvincular_ = nullptr;
  QPlainTextEdit* bitacora_ = nullptr;
};

}  // namespace bruvela
