#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// Acceso crudo a un puerto serie: POSIX termios, o la API de comunicaciones de Windows.
namespace bruvela::plataforma {

// Falla del puerto; el texto es la causa en español, lista para ir tras "No se pudo abrir X: ".
class ErrorPuerto : public std::runtime_error {
 public:
  explicit ErrorPuerto(const QString& causa) : std::runtime_error(causa.toStdString()), causa_(causa) {}
  const QString& causa() const noexcept { return causa_; }

 private:
  QString causa_;
};

class PuertoSerie {
 public:
  PuertoSerie() = default;
  ~PuertoSerie();
  PuertoSerie(const PuertoSerie&) = delete;
  PuertoSerie& operator=(const PuertoSerie&) = delete;

  // Comprueba que el nombre sea una terminal, la abre con la configuración dada, la toma en
  // exclusiva y descarta lo que el sistema ya tenía recibido. ErrorPuerto si algo falla.
  void abrir(const QString& nombre, int baudios, int bits, QChar paridad, int parada);
  bool abierto() const;
  // Un renglón completo (hasta su \n o \r, incluido) en cuanto llega; vacío si al vencer el plazo
  // no llegó ninguno entero: el pedazo recibido se guarda y se junta con la lectura siguiente.
  // Con espera 0 solo toma lo que ya llegó. ErrorPuerto si el puerto se cayó (cable
  // desconectado, falla del controlador).
  QByteArray leer_linea(int espera_ms);
  // Lo que llegue hasta el próximo fin de línea no es un renglón entero (el puerto se abrió a
  // media trama) y se tira.
  void descartar_hasta_fin_de_linea() { descartar_ = true; }
  void escribir(const QByteArray& datos);
  // Suelta el candado y cierra; olvida el puerto aunque el cierre falle.
  void cerrar() noexcept;

 private:
#ifdef Q_OS_WIN
  void* manejador_ = nullptr;
#else
  int fd_ = -1;
#endif
  QByteArray pendiente_;
  bool descartar_ = false;

  QByteArray tomar_linea();
};

}  // namespace bruvela::plataforma
