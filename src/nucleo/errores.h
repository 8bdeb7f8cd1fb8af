#pragma once

#include <stdexcept>
#include <string>

#include <QString>

namespace bruvela {

// Rechazo de una regla del negocio: lleva la oración completa que la pantalla muestra tal cual.
class ErrorValidacion : public std::runtime_error {
 public:
  explicit ErrorValidacion(const QString& mensaje) : std::runtime_error(mensaje.toStdString()), mensaje_(mensaje) {}
  const QString& mensaje() const noexcept { return mensaje_; }

 private:
  QString mensaje_;
};

// Entregar una orden que todavía debe, sin el consentimiento de quien la entrega.
class SaldoPendienteError : public ErrorValidacion {
 public:
  using ErrorValidacion::ErrorValidacion;
};

// Falla del motor SQLite, con su código extendido y su mensaje.
class ErrorBaseDatos : public std::runtime_error {
 public:
  ErrorBaseDatos(int codigo_extendido, const QString& mensaje)
      : std::runtime_error(mensaje.toStdString()), codigo_(codigo_extendido), mensaje_(mensaje) {}
  int codigo() const noexcept { return codigo_; }
  int codigo_primario() const noexcept { return codigo_ & 0xff; }
  const QString& mensaje() const noexcept { return mensaje_; }
  bool es_unique() const noexcept;
  bool es_foreign_key() const noexcept;
  bool es_ocupada() const noexcept;  // SQLITE_BUSY o SQLITE_LOCKED

 private:
  int codigo_;
  QString mensaje_;
};

// La conexión ya se cerró (p. ej. tras importar otra base): nada más se le puede pedir.
class ErrorBaseCerrada : public ErrorBaseDatos {
 public:
  ErrorBaseCerrada();
};

// No se pudo proteger un secreto: quien lo iba a guardar no guarda nada.
class ErrorProteccion : public std::runtime_error {
 public:
  explicit ErrorProteccion(const QString& mensaje) : std::runtime_error(mensaje.toStdString()), mensaje_(mensaje) {}
  const QString& mensaje() const noexcept { return mensaje_; }

 private:
  QString mensaje_;
};

// Texto para mostrar de cualquier excepción (los errores propios llevan su oración en español).
QString mensaje_de(const std::exception& e);

// Anota en la bitácora una falla que no se muestra: "<que>: <mensaje_de(e)>" (o solo el mensaje).
void anotar_falla(const QString& origen, const std::exception& e, const QString& que = {}) noexcept;

}  // namespace bruvela
