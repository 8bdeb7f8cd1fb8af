#pragma once

#include <memory>
#include <optional>
#include <thread>

// La barra entre el menú y el cuerpo de la ventana principal: nombre del negocio, aviso de
// versión nueva, los cuatro contadores, quién entró, el botón del turno y el cambio de usuario.

#include <functional>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QWidget>

#include "nucleo/fila.h"

class QHBoxLayout;
class QPushButton;

namespace bruvela {

class BotonActualizacion;
class Database;
class EtiquetaQueSeEncoge;

class BarraSuperior : public QWidget {
  Q_OBJECT
 public:
  // Lo que la barra pide a la ventana y a la página de la caja.
  struct Ganchos {
    std::function<int()> ventas_en_espera;
    std::function<std::vector<std::optional<QDateTime>>()> horas_en_espera;
    std::function<void()> abrir_pedidos;  // el tablero de órdenes de lavado
    std::function<void()> accion_turno;   // abrir turno o hacer el corte
    std::function<void()> cambiar_usuario;
    std::function<void(const QString&)> abrir_pagina;  // para el botón de actualización
  };

  BarraSuperior(Database& db, const Fila& empleado, Ganchos ganchos, QString pagina_sistema = QString(),
                QWidget* padre = nullptr);

  void actualizar_contadores();
  void pintar_turno();
  // Nuevo texto largo de un botón de la barra; se ve largo o corto según el plegado.
  void texto_barra(QPushButton* boton, const QString& texto);
  // Pliega los botones a sus iconos cuando la barra no cabe en `ancho_ventana` (menos 40 px).
  void ajustar(int ancho_ventana);
  void poner_nombre_negocio(const QString& nombre);

  int contar_alertas();
  int contar_pedidos();
  int contar_promociones();
  int contar_notas();

  bool plegada() const { return plegada_; }
  BotonActualizacion* boton_actualizacion() const { return actualizacion_; }
  QPushButton* boton_alertas() const { return alertas_; }
  QPushButton* boton_pedidos() const { return pedidos_; }
  QPushButton* boton_notas() const { return notas_; }
  QPushButton* boton_promociones() const { return promociones_; }
  QPushButton* boton_turno() const { return turno_; }
  QPushButton* boton_cambiar_usuario() const { return cambiar_; }
  const std::vector<QPushButton*>& botones_que_se_pliegan() const { return plegables_; }

 private:
  QPushButton* boton_barra(const QString& texto);
  void abrir_alertas();
  void abrir_notas();
  void abrir_promociones();

  Database& db_;
  Ganchos ganchos_;
  QHBoxLayout* fila_ = nullptr;
  EtiquetaQueSeEncoge* nombre_ = nullptr;
  EtiquetaQueSeEncoge* usuario_ = nullptr;
  BotonActualizacion* actualizacion_ = nullptr;
  QPushButton *alertas_ = nullptr, *pedidos_ = nullptr, *notas_ = nullptr, *promociones_ = nullptr;
  QPushButton *turno_ = nullptr, *cambiar_ = nullptr;
  std::vector<QPushButton*> plegables_;
  bool plegada_ = false;
  int ultimo_ancho_ = 0;
};

// El texto corto de un botón plegado: la primera palabra y, si la última empieza con "(", también ella.
QString texto_corto(const QString& largo);

// Respaldo silencioso cada 20 minutos: una falla se avisa, pero mientras su aviso siga abierto
// no se abre otro.
// El respaldo periódico copia en otro hilo, con su propia conexión: la ventana no se detiene por
// grande que sea el archivo. Una falla se avisa en el hilo de la interfaz.
class RespaldoPeriodico {
 public:
  using Avisar = std::function<void(const QString& titulo, const QString& texto, QWidget* padre)>;
  explicit RespaldoPeriodico(Database& db, Avisar avisar = {});
  ~RespaldoPeriodico();  // espera al respaldo en curso
  void correr(QWidget* padre);
  bool ocupado() const { return trabajando_; }

 private:
  void terminar(const std::optional<QString>& falla, bool danado, QWidget* padre);

  Database& db_;
  Avisar avisar_;
  bool avisando_ = false;
  bool avisado_danado_ = false;  // una base dañada se avisa una vez, no cada 20 minutos
  bool trabajando_ = false;
  std::thread hilo_;
  std::unique_ptr<QObject> contexto_;  // recibe el fin del hilo; al destruirse, lo pendiente se descarta
};

// Respaldo al cerrar el programa, con su aviso; una falla se informa y el cierre sigue.
void respaldo_al_salir(Database& db, QWidget* padre);
// Recordatorio de copiar los respaldos fuera de la computadora (a lo más cada 30 días).
void avisar_del_respaldo_externo(Database& db, QWidget* padre);

}  // namespace bruvela
