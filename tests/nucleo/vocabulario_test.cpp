// El vocabulario tiene una sola casa: ninguna clave de config ni método de pago se escribe como
// texto suelto fuera de su encabezado, y las claves no cambian (los archivos guardados las usan).

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "nucleo/claves_config.h"
#include "nucleo/metodos_pago.h"
#include "soporte/base_temporal.h"

using namespace bruvela;

namespace {

QString leer(const QString& ruta) {
  QFile f(ruta);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

// Los textos entre comillas de las constantes de un encabezado, p. ej. CLAVE_TEMA = "tema_oscuro".
QStringList textos_de(const QString& encabezado, const QString& prefijo) {
  static const QRegularExpression re(QStringLiteral(R"re(inline const QString (\w+) = QStringLiteral\("([^"]*)"\))re"));
  QStringList r;
  for (auto m = re.globalMatch(leer(encabezado)); m.hasNext();) {
    auto c = m.next();
    if (c.captured(1).startsWith(prefijo)) r << c.captured(2);
  }
  return r;
}

// El código sin comentarios de línea.
QString sin_comentarios(const QString& texto) {
  QStringList lineas = texto.split(QLatin1Char('\n'));
  for (QString& l : lineas)
    if (int i = l.indexOf(QStringLiteral("//")); i >= 0) l.truncate(i);
  return lineas.join(QLatin1Char('\n'));
}

// Textos que se escriben igual que un método sin serlo: la columna "Tarjeta" de los clientes dice si
// el cliente tiene tarjeta de cliente, no cómo se pagó; "Efectivo" en la factura es el nombre del SAT
// de la forma de pago "01".
bool es_coincidencia_de_palabra(const QString& ruta, const QString& texto) {
  return (ruta.endsWith(QStringLiteral("/qt_ui/personas/clientes_qt.cpp")) && texto == QStringLiteral("Tarjeta")) ||
         (ruta.endsWith(QStringLiteral("/servicios/cfdi.cpp")) && texto == QStringLiteral("Efectivo"));
}

}  // namespace

TEST(Vocabulario, LasClavesGuardadasNoCambian) {
  // Una clave renombrada dejaría sin su valor a todo archivo ya guardado.
  const std::pair<const QString&, const char*> claves[] = {
      {CLAVE_NOMBRE_NEGOCIO, "nombre_farmacia"},
      {CLAVE_SUCURSAL_NEGOCIO, "sucursal_farmacia"},
      {CLAVE_TELEFONO_NEGOCIO, "telefono_farmacia"},
      {CLAVE_LOGO, "logo_path"},
      {CLAVE_TEMA, "tema_oscuro"},
      {CLAVE_COLOR_CAJA, "color_ventas_fondo"},
      {CLAVE_ATAJOS, "atajos_teclado"},
      {CLAVE_MONTO_CAJA_INICIAL, "monto_caja_inicial"},
      {CLAVE_PERMISOS_CAJERO, "permisos_cajero"},
      {CLAVE_TICKET_CONFIG, "ticket_config"},
      {CLAVE_BASCULA_ACTIVA, "bascula_activa"},
      {CLAVE_BASCULA_REDONDEO_ARRIBA, "bascula_redondeo_arriba"},
      {CLAVE_SERVICIO_BASE_CREADO, "servicio_base_creado"},
  };
  for (const auto& [constante, guardada] : claves) EXPECT_EQ(constante, QString::fromLatin1(guardada));
  EXPECT_EQ(METODOS_PAGO, (QStringList{"Efectivo", "Tarjeta", "Transferencia"}));
  EXPECT_EQ(METODOS_PAGO_SALDO_PENDIENTE, QStringList{"Apartado"});
}

TEST(Vocabulario, NingunArchivoEscribeUnaClaveOUnMetodoPorSuCuenta) {
  const QString src = pruebas::raiz_fuentes() + QStringLiteral("/src");
  const QString claves_h = src + QStringLiteral("/nucleo/claves_config.h");
  const QString metodos_h = src + QStringLiteral("/nucleo/metodos_pago.h");
  QStringList vocabulario = textos_de(claves_h, QStringLiteral("CLAVE_"));
  ASSERT_GT(vocabulario.size(), 30);
  vocabulario << textos_de(metodos_h, QStringLiteral("METODO_")) << textos_de(metodos_h, QStringLiteral("ETIQUETA_"))
              << NOMBRE_NEGOCIO_POR_OMISION;
  ASSERT_TRUE(vocabulario.contains(QStringLiteral("Transferencia")));

  QStringList hallazgos;
  int revisados = 0;
  QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString ruta = it.next();
    if (ruta == claves_h || ruta == metodos_h) continue;
    ++revisados;
    const QString codigo = sin_comentarios(leer(ruta));
    for (const QString& v : vocabulario)
      if (codigo.contains(QLatin1Char('"') + v + QLatin1Char('"')) && !es_coincidencia_de_palabra(ruta, v))
        hallazgos << ruta.mid(src.size() + 1) + QStringLiteral(": \"") + v + QLatin1Char('"');
  }
  EXPECT_GT(revisados, 50);
  EXPECT_TRUE(hallazgos.isEmpty()) << hallazgos.join(QLatin1Char('\n')).toStdString();
}
