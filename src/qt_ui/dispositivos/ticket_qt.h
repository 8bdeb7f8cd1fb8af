#pragma once

// El ticket de una venta ya registrada: se dibuja al abrir y se imprime cuando se pide. Aquí
// también viven las piezas con que los diálogos del ticket muestran una imagen en pantalla.

#include <optional>
#include <vector>

#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QString>

#include "nucleo/fila.h"
#include "nucleo/registros.h"

class QLabel;
class QScrollArea;

namespace bruvela {

class Database;

// La caja fija donde se ve un ticket: ni crece ni se encoge con él.
inline constexpr int ANCHO_PREVIA = 430;
inline constexpr int ALTO_PREVIA = 520;

// La imagen como pixmap de pantalla, copiada en memoria por pixeles RGBA de 8 bits.
QPixmap pixmap_de(const QImage& imagen);
// El ancho que queda para la imagen dentro del área: sin la barra vertical ni el marco; al menos 50.
int ancho_util(const QScrollArea* area);
// Escalado suave a ese ancho, también hacia arriba, para que un ticket de 384, 576 u 850
// pixeles se vea del mismo tamaño.
QPixmap ajustar_al_ancho(const QPixmap& pixmap, int ancho);
// El nombre dado, o el guardado en `nombre_farmacia`, o el de fábrica.
QString nombre_para_ticket(Database& db, const std::optional<QString>& nombre = std::nullopt);
// La caja de la vista: tamaño fijo, sin barra horizontal, la imagen arriba y al centro.
QScrollArea* caja_de_ticket(QLabel* etiqueta, QWidget* padre);
// Pone la imagen en la etiqueta escalada al ancho útil de la caja; la etiqueta toma su tamaño.
void mostrar_en_caja(QScrollArea* caja, QLabel* etiqueta, const QImage& imagen);
// Un texto (una falla) en lugar de la imagen, partido al ancho de la caja.
void mostrar_texto_en_caja(QScrollArea* caja, QLabel* etiqueta, const QString& texto);

class DialogoTicket : public QDialog {
  Q_OBJECT
 public:
  DialogoTicket(QWidget* padre, Database& db, const Fila& venta, const std::vector<Fila>& detalle,
                const std::optional<QString>& nombre_negocio = std::nullopt);
  DialogoTicket(QWidget* padre, Database& db, const VentaConDetalle& venta,
                const std::optional<QString>& nombre_negocio = std::nullopt);

  // El ticket dibujado al abrir; nulo si no se pudo dibujar.
  const QImage& imagen() const { return imagen_; }
  // A la impresora marcada como predeterminada, o a la del sistema si no hay ninguna.
  void imprimir();

 private:
  Database& db_;
  QImage imagen_;
  QScrollArea* caja_ = nullptr;
  QLabel* vista_ = nullptr;
};

}  // namespace bruvela
