#pragma once

// Una báscula de mentira que la prueba mueve mientras el lector corre: qué renglón manda, si falla,
// cuántas veces se abrió su puerto y si sigue abierto.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QAbstractButton>
#include <QByteArray>
#include <QString>
#include <QWidget>

#include "dispositivos/bascula.h"
#include "qt_ui/caja/servicio_qt.h"

namespace bruvela::pruebas {

struct CableBascula {
  std::mutex candado;
  std::vector<QByteArray> lineas;  // lo que la báscula manda, una por lectura y en ronda
  std::size_t siguiente = 0;
  std::optional<QString> falla;  // si está, la lectura falla con este texto
  std::atomic<int> aperturas{0};
  std::atomic<bool> abierta{false};

  // Un peso que oscila nunca se asienta; uno fijo se asienta solo aunque la báscula no lo marque.
  void mandar(std::vector<QByteArray> l) {
    std::lock_guard g(candado);
    lineas = std::move(l);
    siguiente = 0;
  }
  void mandar(const QByteArray& l) { mandar(std::vector<QByteArray>{l}); }
  void fallar(const QString& texto) {
    std::lock_guard g(candado);
    falla = texto;
  }
};

class FuenteDePrueba : public Fuente {
 public:
  explicit FuenteDePrueba(std::shared_ptr<CableBascula> cable) : cable_(std::move(cable)) {}
  void abrir() override {
    cable_->abierta = true;
    ++cable_->aperturas;
  }
  void cerrar() override { cable_->abierta = false; }
  QByteArray leer_linea() override {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::lock_guard g(cable_->candado);
    if (cable_->falla) throw BasculaError(*cable_->falla);
    if (cable_->lineas.empty()) return {};
    return cable_->lineas[cable_->siguiente++ % cable_->lineas.size()];
  }

 private:
  std::shared_ptr<CableBascula> cable_;
};

// La fábrica que el diálogo y la caja reciben en lugar de la báscula configurada.
inline FabricaBascula fabrica_de_prueba(std::shared_ptr<CableBascula> cable) {
  return [cable](Database&) { return std::make_unique<Bascula>(std::make_unique<FuenteDePrueba>(cable)); };
}

template <typename T = QAbstractButton>
T* boton_con_texto(QWidget& w, const QString& texto) {
  for (auto* b : w.findChildren<T*>())
    if (b->text() == texto) return b;
  return nullptr;
}

}  // namespace bruvela::pruebas
