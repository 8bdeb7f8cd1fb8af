#pragma once

// La única salida de un reporte: la vista previa con imprimir, guardar en PDF, mandar por correo y
// pasar a WhatsApp. Trae también (archivo_reporte_qt.h) lo poco que cada botón de exportar usa.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QUrl>

#include "nucleo/fila.h"
#include "qt_ui/reportes/archivo_reporte_qt.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

namespace bruvela {

class Database;

// La vista previa de un reporte, una página a la vez. Sin acciones solo se ve y se cierra.
class DialogoReporte : public QDialog {
  Q_OBJECT
 public:
  DialogoReporte(QWidget* padre, Database& db, std::shared_ptr<DocumentoReporte> documento,
                 const QString& nombre_sugerido, bool mostrar_acciones = true);
  DialogoReporte(QWidget* padre, Database& db, const QImage& imagen, const QString& nombre_sugerido,
                 bool mostrar_acciones = true);

  QByteArray bytes_pdf() const;
  // La página que se está viendo.
  const QImage& imagen() const { return imagen_; }
  int pagina_actual() const { return pagina_; }
  DocumentoReporte& documento() const { return *documento_; }
  void ir_a_pagina(int indice);
  const QString& nombre_sugerido() const { return nombre_sugerido_; }
  // Imprime en esa impresora (sin nombre: la predeterminada del sistema) y dice cómo salió.
  void enviar_a_imprimir(const std::optional<QString>& nombre_impresora);

  void imprimir();
  void exportar_pdf();
  void enviar_por_correo();
  void enviar_por_whatsapp();

  QScrollArea* area = nullptr;
  QLabel* lamina = nullptr;
  // Solo cuando el reporte tiene más de una página.
  QPushButton* boton_anterior = nullptr;
  QLabel* etiqueta_pagina = nullptr;
  QPushButton* boton_siguiente = nullptr;
  QPushButton* boton_imprimir = nullptr;
  QPushButton* boton_pdf = nullptr;
  QPushButton* boton_correo = nullptr;
  QPushButton* boton_whatsapp = nullptr;
  QPushButton* boton_cerrar = nullptr;

 private:
  Database& db_;
  std::shared_ptr<DocumentoReporte> documento_;
  QImage imagen_;
  int pagina_ = 0;
  QString nombre_sugerido_;
};

// Abre la vista previa y vuelve cuando se cierra: lo último de cada botón de exportar.
void mostrar_reporte(QWidget* padre, Database& db, std::shared_ptr<DocumentoReporte> documento,
                     const QString& nombre_sugerido, bool mostrar_acciones = true);
void mostrar_reporte(QWidget* padre, Database& db, const QImage& imagen, const QString& nombre_sugerido,
                     bool mostrar_acciones = true);

// Cuál de las impresoras configuradas; `elegida` lleva su nombre del sistema al aceptar.
class DialogoElegirImpresora : public QDialog {
  Q_OBJECT
 public:
  DialogoElegirImpresora(QWidget* padre, const std::vector<Fila>& impresoras);

  std::optional<QString> elegida;
  QComboBox* lista = nullptr;
  QPushButton* boton_imprimir = nullptr;
  QPushButton* boton_cancelar = nullptr;
};

}  // namespace bruvela
