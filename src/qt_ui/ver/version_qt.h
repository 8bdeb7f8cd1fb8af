#pragma once

// La ventana "Versión": la instalada y, a pedido, si el sitio publica una más nueva. La consulta corre
// en un hilo que la ventana no posee: si la ventana se cierra antes, la respuesta se tira y el hilo
// termina solo (la consulta tiene su propio tiempo límite).

#include <functional>
#include <memory>
#include <mutex>

#include <QDialog>
#include <QString>

#include "nucleo/version.h"

class QLabel;
class QPushButton;
class QWidget;

namespace bruvela {

class Database;

class DialogoVersion : public QDialog {
  Q_OBJECT
 public:
  using Consulta = std::function<version::ResultadoVersion()>;

  // `pagina_descargas`: lo que abre "Descargar" cuando la descarga publicada no es https.
  DialogoVersion(QWidget* padre, Consulta consultar, QString pagina_descargas, bool buscar_ya = true);
  // La consulta y la página de descargas del sitio del fabricante guardado en los ajustes.
  DialogoVersion(QWidget* padre, Database& db, bool buscar_ya = true);
  ~DialogoVersion() override;

  void buscar();
  void pintar_resultado(bool exito, const version::ResultadoVersion& datos);
  void descargar();

  const QString& descarga() const { return descarga_; }
  // Para pruebas: cuántas respuestas llegaron (pintadas o tiradas) y cuántas se pintaron.
  int llegadas() const { return llegadas_; }
  int pintadas() const { return pintadas_; }

  QLabel* logo = nullptr;
  QLabel* estado = nullptr;
  QPushButton* boton_descargar = nullptr;
  QPushButton* boton_buscar = nullptr;
  QPushButton* boton_cerrar = nullptr;

 private:
  void al_llegar(const version::ResultadoVersion& datos, long trabajo);

  // Lo único que comparte con el hilo: el número de consulta y un puntero que el destructor borra.
  struct Buzon {
    std::mutex mutex;
    long trabajo = 0;
    DialogoVersion* dialogo = nullptr;
  };
  Consulta consultar_;
  QString pagina_descargas_;
  std::shared_ptr<Buzon> buzon_;
  QString descarga_;
  int llegadas_ = 0;
  int pintadas_ = 0;
};

}  // namespace bruvela
