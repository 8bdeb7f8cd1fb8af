#pragma once

// La única puerta de los mensajes, las preguntas, los diálogos del sistema y la ejecución modal.
// Con `Silenciar` activo nada se muestra: los mensajes se anotan y las respuestas salen de un guion,
// así que cualquier flujo corre sin ventanas y sin bucle modal.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace bruvela {

inline const QString TIPO_INFO = QStringLiteral("info");
inline const QString TIPO_AVISO = QStringLiteral("warning");
inline const QString TIPO_ERROR = QStringLiteral("error");
inline const QString TIPO_PREGUNTA = QStringLiteral("question");

// Frases (sin acentos, en minúsculas) que delatan una pregunta que destruye algo.
const QStringList& SENAS_DE_DESTRUIR();

struct MensajeRegistrado {
  QString tipo;
  QString titulo;
  QString texto;
  bool operator==(const MensajeRegistrado&) const = default;
};

// ----- Mensajes y preguntas -----
void showinfo(const QString& titulo, const QString& mensaje, QWidget* parent = nullptr);
void showwarning(const QString& titulo, const QString& mensaje, QWidget* parent = nullptr);
void showerror(const QString& titulo, const QString& mensaje, QWidget* parent = nullptr);
// "No" por omisión (cerrar sin elegir también es "No"), salvo con `si_por_omision`.
bool askyesno(const QString& titulo, const QString& mensaje, QWidget* parent = nullptr, bool si_por_omision = false);
bool askretrycancel(const QString& titulo, const QString& mensaje, QWidget* parent = nullptr);

bool de_las_que_no_se_vuelve(const QString& titulo, const QString& mensaje);
// "Sí" verde y "No" rojo; al revés cuando la pregunta destruye algo. Solo toca esos dos botones.
void pintar_respuestas(QMessageBox& caja, bool destruye = false);
// La caja tal como se mostraría (para quien necesita verla sin ejecutarla).
std::unique_ptr<QMessageBox> armar_caja(const QString& tipo, const QString& titulo, const QString& mensaje,
                                        QWidget* parent, QMessageBox::StandardButtons botones,
                                        QMessageBox::StandardButton omision);

// ----- Diálogos del sistema y pedidos de un valor (nullopt: cancelado) -----
// "#" y seis dígitos hexadecimales en minúsculas.
std::optional<QString> elegir_color(QWidget* padre, const QString& actual, const QString& titulo);
std::optional<QString> elegir_archivo_para_abrir(QWidget* padre, const QString& titulo,
                                                 const QString& carpeta = QString(), const QString& filtro = QString());
std::optional<QString> elegir_archivo_para_guardar(QWidget* padre, const QString& titulo,
                                                   const QString& sugerido = QString(),
                                                   const QString& filtro = QString());
std::optional<QString> elegir_carpeta(QWidget* padre, const QString& titulo, const QString& carpeta = QString());
std::optional<int> pedir_entero(QWidget* padre, const QString& titulo, const QString& etiqueta, int valor, int minimo,
                                int maximo, int paso = 1);
std::optional<double> pedir_numero(QWidget* padre, const QString& titulo, const QString& etiqueta, double valor,
                                   double minimo, double maximo, int decimales = 2);
std::optional<QString> pedir_texto(QWidget* padre, const QString& titulo, const QString& etiqueta,
                                   const QString& texto = QString());

// Ejecuta un diálogo modal ya construido; devuelve su resultado (QDialog::Accepted / Rejected).
int ejecutar(QDialog& dialogo);

// ----- Modo silencioso -----
class Silenciar {
 public:
  using Manejador = std::function<int(QDialog&)>;

  // `respuesta`: lo que contestan las preguntas sin guion. `acepta_dialogos`: los diálogos sin
  // guion vuelven aceptados en lugar de rechazados.
  explicit Silenciar(bool respuesta = true, bool acepta_dialogos = false);
  ~Silenciar();
  Silenciar(const Silenciar&) = delete;
  Silenciar& operator=(const Silenciar&) = delete;

  // Guion, en el orden en que se van a pedir (uno por cada pedido de su clase).
  Silenciar& responder(bool respuesta);
  Silenciar& elegir_archivo(std::optional<QString> ruta);
  Silenciar& elegir_color(std::optional<QString> color);
  Silenciar& dar_numero(std::optional<double> numero);
  Silenciar& dar_texto(std::optional<QString> texto);
  // El manejador recibe el diálogo ya armado (puede llenar campos, pulsar botones y abrir
  // otros diálogos, que toman el siguiente manejador) y devuelve el resultado.
  Silenciar& con_dialogo(Manejador manejador);

  const std::vector<MensajeRegistrado>& mensajes() const { return mensajes_; }
  // Títulos de los diálogos ejecutados y de los pedidos hechos, en orden.
  const QStringList& dialogos() const { return dialogos_; }
  const QStringList& pedidos() const { return pedidos_; }
  // Lo que quedó del guion sin usarse.
  std::size_t guion_pendiente() const;

  static Silenciar* activo();

 private:
  friend struct AccesoSilencio;
  Silenciar* anterior_;
  bool respuesta_;
  bool acepta_dialogos_;
  std::vector<MensajeRegistrado> mensajes_;
  QStringList dialogos_;
  QStringList pedidos_;
  std::deque<bool> respuestas_;
  std::deque<std::optional<QString>> archivos_;
  std::deque<std::optional<QString>> colores_;
  std::deque<std::optional<double>> numeros_;
  std::deque<std::optional<QString>> textos_;
  std::deque<Manejador> manejadores_;
};

}  // namespace bruvela
