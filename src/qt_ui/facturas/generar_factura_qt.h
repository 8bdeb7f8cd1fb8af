#pragma once

// La factura de una venta ya hecha: pide los datos fiscales de quien la recibe, la timbra con el
// PAC, anota cada intento y guarda el PDF. Una venta ya timbrada solo se muestra: timbrarla otra vez
// haría una segunda factura fiscal de verdad.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include <QDialog>
#include <QString>

#include "nucleo/fila.h"
#include "nucleo/registros.h"
#include "servicios/cfdi.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bruvela {

class Database;

inline const QString TEXTO_TIMBRAR = QStringLiteral("Generar y timbrar");
inline const QString TEXTO_NO_REINTENTAR = QStringLiteral("Ya se timbró — no reintentar");
// Un intento que salió hacia el PAC y no supo cómo terminó: la factura pudo quedar hecha.
inline const QString ESTADO_CFDI_INCIERTA = QStringLiteral("incierta");

class DialogoGenerarFactura : public QDialog {
  Q_OBJECT
 public:
  using ObtenerEmpleado = std::function<std::optional<QString>()>;
  DialogoGenerarFactura(QWidget* padre, Database& db, std::int64_t venta_id, ObtenerEmpleado empleado_getter = {});

  // El PDF que se propone guardar: factura_venta_000012.pdf en la carpeta de facturas.
  static QString ruta_sugerida(std::int64_t venta_id);

  void timbrar();

  // La venta ya tiene su factura timbrada (al abrir no hay formulario, solo su aviso y "Cerrar"; tras
  // timbrar, no se vuelve a timbrar).
  bool ya_timbrada = false;
  // Las pruebas acortan la espera del PAC; 0: la de cada operación.
  int espera_pac_ms = 0;

  QLineEdit* campo_rfc = nullptr;
  QLineEdit* campo_nombre = nullptr;
  QComboBox* caja_regimen = nullptr;
  QComboBox* caja_uso = nullptr;
  QComboBox* caja_forma_pago = nullptr;
  QLabel* etiqueta_metodo_pago = nullptr;
  QLabel* etiqueta_incierta = nullptr;  // aviso de un intento anterior que no terminó
  QLineEdit* campo_cp = nullptr;
  QLabel* etiqueta_total = nullptr;
  QLabel* etiqueta_estado = nullptr;
  QLabel* etiqueta_datos = nullptr;  // UUID, folio y fecha de la ya timbrada
  QPushButton* boton_timbrar = nullptr;
  QPushButton* boton_cancelar = nullptr;
  QPushButton* boton_cerrar = nullptr;

 private:
  void armar_timbrada(const Fila& cfdi);
  void armar_formulario();
  // Anota el intento fallido ("error" o incierto); una falla al anotarlo solo va a la bitácora.
  void anotar_error(const cfdi::Receptor& receptor, const QString& mensaje, const QString& estado);
  // Las filas de intentos que no terminaron, la más nueva primero.
  std::vector<Fila> intentos_inciertos();
  void mostrar_aviso_incierta();
  void ocupar(const QString& texto_boton, const QString& estado);
  void restaurar_boton();
  // Timbrada con el PAC pero sin su fila: el botón queda bloqueado y se explica.
  void bloquear(const std::optional<QString>& uuid, const std::exception& e);

  cfdi::PagoDeFactura pago_;  // el de la venta; la forma la puede cambiar el dueño
  Database& db_;
  std::int64_t venta_id_;
  ObtenerEmpleado empleado_getter_;
  VentaConDetalle venta_;
};

}  // namespace bruvela
