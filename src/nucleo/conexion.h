#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "nucleo/fila.h"
#include "nucleo/valor.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_mutex;
struct sqlite3_value;

namespace bruvela {

class Conexion;
struct EntradaCache;

// Sentencia preparada. Los valores siempre se enlazan; nunca se pegan al texto SQL. Una sentencia de la
// caché puede traer los valores de su uso anterior: se enlazan todos antes de correrla.
class Sentencia {
 public:
  Sentencia(Sentencia&& o) noexcept;
  Sentencia& operator=(Sentencia&&) = delete;
  Sentencia(const Sentencia&) = delete;
  ~Sentencia();

  Sentencia& enlazar(int indice_1, const Valor& v);
  Sentencia& enlazar_todos(const std::vector<Valor>& valores);
  // Avanza una fila; false al terminar. Lanza ErrorBaseDatos.
  bool paso();
  Fila fila() const;
  Valor columna(int i) const;
  // Lectura directa de una columna de la fila actual, sin armar un Valor (para recorridos largos):
  // NULL da 0 y texto vacío, como en SQLite. El texto vale hasta el siguiente paso.
  bool es_nulo(int i) const;
  std::int64_t entero(int i) const;
  double real(int i) const;
  std::string_view texto_utf8(int i) const;
  // Lo mismo sin tomar el candado de la conexión en cada dato, para recorridos de cientos de miles de
  // filas: quien lee así tiene tomado un CandadoConexion. Vale hasta el siguiente paso.
  class Celda {
   public:
    bool es_nulo() const;
    std::int64_t entero() const;
    double real() const;
    std::string_view texto_utf8() const;

   private:
    friend class Sentencia;
    explicit Celda(sqlite3_value* v) : v_(v) {}
    sqlite3_value* v_;
  };
  Celda celda(int i) const;
  void reiniciar();
  // Ejecuta hasta el final y devuelve las filas cambiadas.
  int ejecutar();

 private:
  friend class Conexion;
  Sentencia(Conexion& c, sqlite3_stmt* s, EntradaCache* entrada);
  Conexion* conexion_;
  sqlite3_stmt* stmt_;
  EntradaCache* entrada_;  // nullptr: sentencia suelta, se finaliza al destruirse
  std::shared_ptr<const std::vector<QString>> nombres_;
  // Se enlazó un texto largo: al devolverla a la caché se sueltan los enlaces para no guardar su copia.
  bool enlace_grande_ = false;
  // Los dos últimos textos de cada columna: un listado largo repite mucho el mismo (método de pago,
  // cliente, empleado) y cada fila comparte el QString en lugar de convertirlo otra vez.
  struct TextoReciente {
    std::string utf8;
    QString texto;
  };
  mutable std::vector<std::array<TextoReciente, 2>> recientes_;
};

// Sentencia preparada que la conexión guarda para reusarla, con los nombres de sus columnas.
struct EntradaCache {
  sqlite3_stmt* stmt = nullptr;
  bool en_uso = false;
  std::shared_ptr<const std::vector<QString>> nombres;
};

// Conexión RAII a un archivo SQLite, con claves foráneas activas y espera de 5000 ms.
class Conexion {
 public:
  explicit Conexion(const QString& ruta);
  ~Conexion();
  Conexion(const Conexion&) = delete;
  Conexion& operator=(const Conexion&) = delete;

  // Guion sin parámetros (esquema, PRAGMA, BEGIN, ...).
  void ejecutar_guion(const char* sql);
  Sentencia preparar(std::string_view sql);

  std::vector<Fila> consultar(std::string_view sql, const std::vector<Valor>& params = {});
  std::optional<Fila> consultar_uno(std::string_view sql, const std::vector<Valor>& params = {});
  Valor escalar(std::string_view sql, const std::vector<Valor>& params = {});
  // Devuelve las filas cambiadas.
  int ejecutar(std::string_view sql, const std::vector<Valor>& params = {});
  std::int64_t ultimo_id() const;

  bool en_transaccion() const;
  // Si la transacción abierta ya cambió alguna fila (lo que se lea en ella puede no estar guardado).
  // Una transacción abierta por fuera de comenzar() y LecturaConsistente cuenta como escrita.
  bool escribio_en_transaccion() const;
  // BEGIN IMMEDIATE: toma el candado de escritura del archivo.
  void comenzar();
  void commit();
  void rollback();  // sin efecto si no hay transacción abierta

  void cerrar();
  bool abierta() const { return db_ != nullptr; }
  sqlite3* crudo() const { return db_; }
  const QString& ruta() const { return ruta_; }

  [[noreturn]] void lanzar(int codigo) const;

 private:
  // Tras revertirse la transacción de una Escritura viva, nada más corre hasta que todas terminen:
  // una sentencia suelta iría en modo automático y se guardaría sola.
  void revisar_alcance() const;
  void anotar_comienzo();
  friend class Sentencia;
  friend class Escritura;
  friend class LecturaConsistente;
  long long cambios_al_comenzar_ = -1;  // filas cambiadas por la conexión al abrir la transacción
  int escrituras_abiertas_ = 0;         // Escrituras vivas y sin terminar sobre esta conexión
  long reversiones_ = 0;                // cuántas veces se revirtió una transacción
  bool revertida_en_alcance_ = false;   // se revirtió con Escrituras vivas
  sqlite3* db_ = nullptr;
  QString ruta_;
  // Buscada con el texto tal como llega (sin copiarlo a un std::string en cada sentencia).
  struct HashTexto {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, EntradaCache, HashTexto, std::equal_to<>> cache_;
};

// El candado de la conexión, tomado mientras vive. Cada llamada a SQLite lo toma y lo suelta; en un
// recorrido largo, tomado una vez, las llamadas solo lo vuelven a entrar (es recursivo).
class CandadoConexion {
 public:
  explicit CandadoConexion(const Conexion& c);
  ~CandadoConexion();
  CandadoConexion(const CandadoConexion&) = delete;
  CandadoConexion& operator=(const CandadoConexion&) = delete;

 private:
  sqlite3_mutex* m_;
};

// Patrón de LIKE que busca `texto` como subcadena literal: "%", "_" y la barra invertida que
// escriba el usuario no son comodines. Va con `LIKE ? ESCAPE '\'`.
QString patron_like(const QString& texto);

// Transacción de escritura de una operación del almacén: abre BEGIN IMMEDIATE si no hay
// transacción, o se une a la abierta. Sin confirmar(), revierte al destruirse; si se había unido,
// revierte la transacción de quien la abrió (esta la verá revertida al confirmar).
class Escritura {
 public:
  explicit Escritura(Conexion& c);
  ~Escritura();
  Escritura(const Escritura&) = delete;
  Escritura& operator=(const Escritura&) = delete;
  // Confirma: hace commit si la abrió esta escritura; si se unió, no hace nada.
  void confirmar();
  bool es_propia() const { return propia_; }

 private:
  void terminar();
  Conexion& c_;
  bool propia_;
  bool terminada_ = false;
  long reversiones_al_inicio_;
};

// Lectura consistente de varias consultas (BEGIN DEFERRED), o unida a la transacción abierta.
class LecturaConsistente {
 public:
  explicit LecturaConsistente(Conexion& c);
  ~LecturaConsistente();
  LecturaConsistente(const LecturaConsistente&) = delete;
  LecturaConsistente& operator=(const LecturaConsistente&) = delete;

 private:
  Conexion& c_;
  bool propia_;
};

}  // namespace bruvela
