// Apertura, esquema y migración, configuración y auditoría.

#include <cmath>

#include "nucleo/database.h"
#include "nucleo/esquema.h"
#include "nucleo/limites.h"
#include "plataforma/archivo_privado.h"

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
      // Lo que una venta de verdad le quitó al stock (nulo en archivos viejos: todo lo vendido) y lo
      // que una devolución le quitó al saldo de una orden en lugar de reembolsarlo.
      {"venta_detalle", {{"stock_descontado", "INTEGER"}}},
      {"devoluciones", {{"saldo_descontado", "REAL NOT NULL DEFAULT 0"}}},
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

// El aviso de un índice único que un archivo viejo no deja crear: qué filas chocan y qué hacer.
// El único índice único de la lista es el de tamaño y sabor de las variantes.
QString aviso_indice_omitido(Conexion& c, const char* indice) {
  if (QLatin1String(indice) != QLatin1String("idx_variantes_producto_tamano_sabor"))
    return QStringLiteral(
               "No se pudo activar la protección %1 porque hay datos repetidos. Pide ayuda a soporte "
               "antes de seguir capturando.")
        .arg(QString::fromLatin1(indice));
  // Un tamaño o sabor vacío nunca choca en el índice (NULL es distinto de NULL).
  QStringList lineas;
  for (const Fila& f :
       c.consultar("SELECT COALESCE(p.nombre, '(sin producto)') AS producto, v.tamano AS tamano, v.sabor AS sabor, "
                   "COUNT(*) AS n, GROUP_CONCAT(COALESCE('código ' || v.codigo, 'sin código') || "
                   "CASE WHEN v.activo = 1 THEN '' ELSE ', dada de baja' END, '; ') AS codigos "
                   "FROM variantes v LEFT JOIN productos p ON p.id = v.producto_id "
                   "WHERE v.tamano IS NOT NULL AND v.sabor IS NOT NULL "
                   "GROUP BY v.producto_id, v.tamano, v.sabor HAVING COUNT(*) > 1 "
                   "ORDER BY p.nombre COLLATE NOCASE, v.tamano, v.sabor"))
    lineas << QStringLiteral("• %1 (%2 / %3): %4 variantes (%5)")
                  .arg(f.texto("producto"), f.texto("tamano"), f.texto("sabor"), QString::number(f.entero("n")),
                       f.texto("codigos"));
  return QStringLiteral(
             "En el inventario hay productos con el mismo tamaño y sabor repetido:\n%1\n\n"
             "Mientras sigan repetidos, el sistema no puede impedir que se capture otro igual. En "
             "Inventario, cambia el tamaño o el sabor de las repetidas para que cada producto tenga "
             "una sola de cada combinación; la protección se activa sola la próxima vez que abras "
             "el programa.")
      .arg(lineas.join(QLatin1Char('\n')));
}

// Oración en español de una falla al abrir o preparar el archivo; el texto de SQLite queda de detalle.
ErrorBaseDatos en_espanol(const ErrorBaseDatos& e) {
  QString oracion;
  switch (e.codigo_primario()) {
    case 26:  // SQLITE_NOTADB
      oracion = QStringLiteral("El archivo no es una base de datos de este programa, o está dañado.");
      break;
    case 11:  // SQLITE_CORRUPT
      oracion = QStringLiteral("El archivo de datos está dañado. Abre el último respaldo bueno.");
      break;
    case 14:  // SQLITE_CANTOPEN
      oracion = QStringLiteral(
          "No se pudo abrir el archivo de datos: revisa que la carpeta exista y que se pueda escribir en ella.");
      break;
    case 8:   // SQLITE_READONLY
    case 3:   // SQLITE_PERM
    case 23:  // SQLITE_AUTH
      oracion = QStringLiteral(
          "No se puede escribir en el archivo de datos o en su carpeta. Pide que le den permiso de escritura a tu "
          "usuario, o copia el archivo a una carpeta tuya.");
      break;
    case 13:  // SQLITE_FULL
      oracion = QStringLiteral("El disco está lleno: libera espacio y vuelve a abrir el programa.");
      break;
    case 10:  // SQLITE_IOERR
      oracion = QStringLiteral("Hubo un error del disco al leer o escribir el archivo de datos.");
      break;
    case 5:  // SQLITE_BUSY
    case 6:  // SQLITE_LOCKED
      oracion = QStringLiteral("Otro programa tiene ocupado el archivo de datos. Ciérralo y vuelve a intentar.");
      break;
    default:
      oracion = QStringLiteral("No se pudo preparar el archivo de datos.");
  }
  return ErrorBaseDatos(e.codigo(), oracion + QStringLiteral("\nDetalle: ") + e.mensaje());
}

// Este programa no crea disparadores ni vistas (fuera de los del índice de búsqueda y del contador
// de las promociones): los que traiga un archivo correrían con cada venta (y pueden borrar datos),
// o se harían pasar por una tabla. Se rechaza antes de escribir nada.
void rechazar_objetos_ajenos(Conexion& c) {
  QStringList ajenos;
  for (const Fila& f :
       c.consultar("SELECT type, name, sql FROM sqlite_master WHERE type IN ('trigger', 'view') ORDER BY type, name"))
    if (f.texto("type") != QLatin1String("trigger") || !esquema::es_disparador_propio(f.texto("sql")))
      ajenos << QStringLiteral("%1 «%2»").arg(
          f.texto("type") == QLatin1String("view") ? QStringLiteral("vista") : QStringLiteral("disparador"),
          f.texto("name"));
  if (ajenos.isEmpty()) return;
  if (ajenos.size() > 5) ajenos = ajenos.mid(0, 5) << QStringLiteral("…");
  throw ErrorValidacion(
      QStringLiteral("Este archivo de datos trae objetos que el programa no crea (%1) y que podrían borrar o "
                     "cambiar datos por su cuenta, así que no se abre. Abre un respaldo o el archivo original.")
          .arg(ajenos.join(QStringLiteral(", "))));
}

std::unique_ptr<Conexion> abrir_conexion(const QString& ruta) {
  // Una tubería dejaría al programa esperando para siempre, y una carpeta daría un error que no dice
  // qué es lo que se eligió.
  if (const QString que = plataforma::que_es_si_no_es_archivo(ruta); !que.isEmpty()) throw ErrorValidacion(que);
  try {
    return std::make_unique<Conexion>(ruta);
  } catch (const ErrorBaseDatos& e) {
    throw en_espanol(e);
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
    : conn_(abrir_conexion(ruta)), db_name_(ruta), reloj_(std::move(reloj)) {
  try {
    rechazar_objetos_ajenos(*conn_);
    crear_esquema();
    migrar();
    asegurar_servicio_base();
  } catch (const ErrorBaseDatos& e) {
    throw en_espanol(e);
  }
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
        advertencias_ << aviso_indice_omitido(*conn_, o.nombre);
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
  conn_->ejecutar_guion(esquema::sql_tabla_cambios_promociones());
  conn_->ejecutar_guion(esquema::sql_fila_cambios_promociones());
  for (const char* d : esquema::disparadores_promociones()) conn_->ejecutar_guion(d);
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
    // Un índice de antes no pliega los acentos: se vuelve a hacer con lo que hay (los textos no cambian).
    const bool viejo = existia && conn_->escalar(
                                           "SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' "
                                           "AND name = ? AND sql NOT LIKE '%tokenize = ''plegado''%')",
                                           {QString::fromLatin1(esquema::TABLA_BUSQUEDA)})
                                          .entero() != 0;
    if (viejo) conn_->ejecutar_guion("DROP TABLE variantes_busqueda");
    if (!existia || viejo) {
      conn_->ejecutar_guion(esquema::sql_tabla_busqueda());
      conn_->ejecutar_guion(esquema::sql_llenar_busqueda());
    }
    conn_->ejecutar_guion(esquema::sql_tabla_pendientes());
    for (const char* d : esquema::disparadores_busqueda()) conn_->ejecutar_guion(d);
    busqueda_indexada_ = true;
  } catch (const ErrorBaseDatos& e) {
    advertencias_ << QStringLiteral("La búsqueda de productos no tiene índice de texto: %1").arg(e.mensaje());
    busqueda_indexada_ = false;
  }
}

namespace {

// Un dato del negocio que llegó largo en un archivo (importado o editado por fuera) se lee cortado.
QString acotado(const QString& clave, QString valor) {
  if (const auto largo = limites::largo_de_ajuste(clave))
    return limites::recortar_leido(valor, largo->maximo, largo->que);
  return valor;
}

}  // namespace

std::optional<QString> Database::get_config_opt(const QString& clave) const {
  auto f = conn_->consultar_uno("SELECT valor FROM config WHERE clave = ?", {clave});
  if (!f) return std::nullopt;
  return acotado(clave, f->texto("valor"));
}

QString Database::get_config(const QString& clave, const QString& por_omision) const {
  auto f = conn_->consultar_uno("SELECT valor FROM config WHERE clave = ?", {clave});
  if (!f) return por_omision;
  return acotado(clave, f->texto("valor"));
}

void Database::set_config(const QString& clave, const std::optional<QString>& valor) {
  set_config_varias({{clave, valor}});
}

void Database::set_config_varias(const std::vector<std::pair<QString, std::optional<QString>>>& valores) {
  for (const auto& [clave, valor] : valores)
    if (const auto largo = limites::largo_de_ajuste(clave); largo && valor)
      limites::exigir_largo(*valor, largo->maximo, largo->que);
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
