// Apertura, esquema y migración, configuración y auditoría.

#include <cmath>

#include "nucleo/database.h"
#include "nucleo/esquema.h"

namespace bruvela {

namespace {

// Columnas que se agregan a archivos viejos, en el orden de trabajo de la migración.
// Cada grupo relee las columnas de su tabla antes de agregar.
struct Grupo {
  const char* tabla;
  std::vector<std::pair<const char*, const char*>> columnas;
};

const std::vector<Grupo>& grupos_antes_del_relleno() {
  static const std::vector<Grupo> g = {
      {"promociones", {{"precio_especial", "REAL"}}},
      {"ventas", {{"empleado_usuario", "TEXT"}}},
      {"variantes", {{"controla_stock", "INTEGER NOT NULL DEFAULT 1"}, {"alerta_stock", "INTEGER NOT NULL DEFAULT 1"}}},
      {"productos",
       {{"tipo_producto", "TEXT"},
        {"proveedor_id", "INTEGER"},
        {"es_ejemplo", "INTEGER NOT NULL DEFAULT 0"},
        {"clave_prod_serv", "TEXT"},
        {"clave_unidad", "TEXT"}}},
  };
  return g;
}

const std::vector<Grupo>& grupos_de_gente() {
  static const std::vector<Grupo> g = {
      {"proveedores", {{"es_ejemplo", "INTEGER NOT NULL DEFAULT 0"}}},
      {"servicios", {{"es_ejemplo", "INTEGER NOT NULL DEFAULT 0"}}},
      {"empleados", {{"permisos_json", "TEXT"}}},
      {"clientes",
       {{"descuento", "INTEGER NOT NULL DEFAULT 0"},
        {"tiene_tarjeta", "INTEGER NOT NULL DEFAULT 0"},
        {"numero_tarjeta", "TEXT"},
        {"es_ejemplo", "INTEGER NOT NULL DEFAULT 0"},
        {"rfc", "TEXT"},
        {"uso_cfdi", "TEXT"},
        {"regimen_fiscal", "TEXT"},
        {"codigo_postal_fiscal", "TEXT"},
        {"limite_credito", "REAL NOT NULL DEFAULT 0"}}},
      {"promociones",
       {{"alcance", "TEXT NOT NULL DEFAULT 'TODOS'"},
        {"alcance_categoria", "TEXT"},
        {"fecha_fin", "TEXT"},
        {"fecha_inicio", "TEXT"},
        {"dias_semana", "TEXT"}}},
  };
  return g;
}

const std::vector<Grupo>& grupos_finales() {
  static const std::vector<Grupo> g = {
      {"ventas",
       {{"descuento_porcentaje", "INTEGER NOT NULL DEFAULT 0"},
        {"descuento_monto", "REAL NOT NULL DEFAULT 0"},
        {"cliente_id", "INTEGER"},
        {"saldo_pendiente", "REAL NOT NULL DEFAULT 0"}}},
      {"servicios", {{"minimo_kg", "REAL NOT NULL DEFAULT 0"}, {"permanente", "INTEGER NOT NULL DEFAULT 0"}}},
  };
  return g;
}

void agregar_columnas(Conexion& c, const Grupo& g) {
  QStringList actuales;
  for (const Fila& f : c.consultar("SELECT name FROM pragma_table_info(?)", {g.tabla})) actuales << f.texto("name");
  for (const auto& [columna, declaracion] : g.columnas) {
    if (actuales.contains(QString::fromLatin1(columna))) continue;
    // Nombres de tabla y columna de las listas compiladas de arriba, nunca de datos.
    std::string sql = std::string("ALTER TABLE ") + g.tabla + " ADD COLUMN " + columna + " " + declaracion;
    c.ejecutar_guion(sql.c_str());
    actuales << QString::fromLatin1(columna);
  }
}

}  // namespace

Json TICKET_CONFIG_DEFAULT() {
  return Json{{"fuente_familia", "Courier New"}, {"fuente_tamano", 20},   {"mostrar_logo", true},   {"negrita", false},
              {"campos_extra", Json::array()},   {"ancho_papel_px", 576}, {"escala_contenido", 100}};
}

QString validar_unidad(const QString& unidad) {
  QString u = unidad.trimmed().toLower();
  if (UNIDADES_SERVICIO.contains(u)) return u;
  throw ErrorValidacion(
      QStringLiteral("La unidad debe ser una de %1.").arg(UNIDADES_SERVICIO.join(QStringLiteral(", "))));
}

QString formato_cantidad(double cantidad, const QString& unidad) {
  if (unidad == QLatin1String("kilo")) return formato_fijo(cantidad, 2) + QStringLiteral(" kg");
  long long n = static_cast<long long>(std::nearbyint(cantidad));
  return QString::number(n) + (n == 1 ? QStringLiteral(" pieza") : QStringLiteral(" piezas"));
}

Database::Database(const QString& ruta, Reloj reloj)
    : conn_(std::make_unique<Conexion>(ruta)), db_name_(ruta), reloj_(std::move(reloj)) {
  crear_esquema();
  migrar();
  asegurar_servicio_base();
}

Database::~Database() = default;

void Database::close() { conn_->cerrar(); }

void Database::crear_esquema() {
  Escritura w(*conn_);
  for (const auto& o : esquema::objetos()) {
    try {
      conn_->ejecutar_guion(o.sql);
    } catch (const ErrorBaseDatos& e) {
      // Un archivo viejo con variantes repetidas (mismo producto, tamaño y sabor) sigue abriendo:
      // el negocio no pierde sus datos por un índice que no se puede crear.
      if (o.es_indice && e.codigo_primario() == 19 /* SQLITE_CONSTRAINT */) {
        advertencias_ << QStringLiteral("No se creó el índice %1: %2").arg(QString::fromLatin1(o.nombre), e.mensaje());
        continue;
      }
      throw;
    }
  }
  w.confirmar();
}

void Database::migrar() {
  Escritura w(*conn_);
  for (const auto& g : grupos_antes_del_relleno()) agregar_columnas(*conn_, g);
  conn_->ejecutar_guion("CREATE INDEX IF NOT EXISTS idx_productos_proveedor_id ON productos(proveedor_id)");
  for (const auto& g : grupos_de_gente()) agregar_columnas(*conn_, g);
  // Archivos de antes de la lista de días: el día único pasa a la lista. Un número fuera de 0–6 no es un día.
  conn_->ejecutar(
      "UPDATE promociones SET dias_semana = CAST(CAST(dia_semana AS INTEGER) AS TEXT) "
      "WHERE dia_semana IS NOT NULL AND dias_semana IS NULL AND dia_semana = CAST(dia_semana AS INTEGER) "
      "AND CAST(dia_semana AS INTEGER) BETWEEN 0 AND 6");
  for (const auto& g : grupos_finales()) agregar_columnas(*conn_, g);
  conn_->ejecutar_guion("CREATE INDEX IF NOT EXISTS idx_ventas_cliente_id ON ventas(cliente_id)");
  for (const auto& i : esquema::indices_agregados()) conn_->ejecutar_guion(i.sql);
  crear_indice_de_busqueda();
  w.confirmar();
}

void Database::crear_indice_de_busqueda() {
  // Un SQLite sin FTS5 deja la búsqueda por recorrido: más lenta, pero igual de correcta.
  try {
    const bool existia = conn_
                             ->escalar("SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?)",
                                       {QString::fromLatin1(esquema::TABLA_BUSQUEDA)})
                             .entero() != 0;
    if (!existia) {
      conn_->ejecutar_guion(esquema::sql_tabla_busqueda());
      conn_->ejecutar_guion(esquema::sql_llenar_busqueda());
    }
    for (const char* d : esquema::disparadores_busqueda()) conn_->ejecutar_guion(d);
    busqueda_indexada_ = true;
  } catch (const ErrorBaseDatos& e) {
    advertencias_ << QStringLiteral("La búsqueda de productos no tiene índice de texto: %1").arg(e.mensaje());
    busqueda_indexada_ = false;
  }
}

std::optional<QString> Database::get_config_opt(const QString& clave) const {
  auto f = conn_->consultar_uno("SELECT valor FROM config WHERE clave = ?", {clave});
  if (!f) return std::nullopt;
  return f->texto("valor");
}

QString Database::get_config(const QString& clave, const QString& por_omision) const {
  auto f = conn_->consultar_uno("SELECT valor FROM config WHERE clave = ?", {clave});
  if (!f) return por_omision;
  return f->texto("valor");
}

void Database::set_config(const QString& clave, const std::optional<QString>& valor) {
  set_config_varias({{clave, valor}});
}

void Database::set_config_varias(const std::vector<std::pair<QString, std::optional<QString>>>& valores) {
  Escritura w(*conn_);
  for (const auto& [clave, valor] : valores)
    conn_->ejecutar(
        "INSERT INTO config (clave, valor) VALUES (?, ?) ON CONFLICT(clave) DO UPDATE SET valor = excluded.valor",
        {clave, valor});
  w.confirmar();
}

QString Database::nombre_negocio() const {
  const QString nombre = get_config(CLAVE_NOMBRE_NEGOCIO).trimmed();
  return nombre.isEmpty() ? NOMBRE_NEGOCIO_POR_OMISION : nombre;
}

void Database::registrar_auditoria_en(const std::optional<QString>& empleado_usuario, const QString& accion,
                                      const std::optional<QString>& entidad,
                                      const std::optional<std::int64_t>& entidad_id,
                                      const std::optional<QString>& detalle) {
  conn_->ejecutar(
      "INSERT INTO auditoria (fecha, empleado_usuario, accion, entidad, entidad_id, detalle) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      {ahora_texto(), empleado_usuario, accion, entidad,
       entidad_id ? Valor(static_cast<long long>(*entidad_id)) : Valor(), detalle});
}

void Database::registrar_auditoria(const std::optional<QString>& empleado_usuario, const QString& accion,
                                   const std::optional<QString>& entidad, const std::optional<std::int64_t>& entidad_id,
                                   const std::optional<QString>& detalle) {
  Escritura w(*conn_);
  registrar_auditoria_en(empleado_usuario, accion, entidad, entidad_id, detalle);
  w.confirmar();
}

}  // namespace bruvela
