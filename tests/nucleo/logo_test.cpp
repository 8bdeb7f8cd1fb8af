#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "nucleo/logo.h"
#include "soporte/base_temporal.h"

using namespace bruvela;

namespace {

void escribir(const QString& ruta, const QByteArray& bytes) {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray leer(const QString& ruta) {
  QFile f(ruta);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

QStringList logos_en(const QString& carpeta) {
  return QDir(carpeta).entryList({QStringLiteral("logo*")}, QDir::Files, QDir::Name);
}

class Logo : public ::testing::Test {
 protected:
  pruebas::BaseTemporal base;
  QTemporaryDir origen;
  QString carpeta() { return base.carpeta(); }
  QString en(const QString& n) { return QDir(carpeta()).filePath(n); }
  QString fuera(const QString& n) { return QDir(origen.path()).filePath(n); }
};

TEST_F(Logo, GuardarConMayusculasReemplazaElAnteriorYNoTocaElIcono) {
  escribir(en("logo.png"), "png viejo");
  escribir(en("logo.ico"), "icono");
  escribir(fuera("Mi Logo.JPG"), "jpg nuevo");
  EXPECT_EQ(guardar_logo(fuera("Mi Logo.JPG"), carpeta()), QStringLiteral("logo.jpg"));
  EXPECT_EQ(logos_en(carpeta()), (QStringList{"logo.ico", "logo.jpg"}));
  EXPECT_EQ(leer(en("logo.jpg")), QByteArray("jpg nuevo"));
  EXPECT_EQ(leer(en("logo.ico")), QByteArray("icono"));
}

TEST_F(Logo, ElegirElLogoActualNoPierdeNada) {
  escribir(en("logo.png"), "el de ahora");
  EXPECT_EQ(guardar_logo(en("logo.png"), carpeta()), QStringLiteral("logo.png"));
  EXPECT_EQ(leer(en("logo.png")), QByteArray("el de ahora"));
  // La misma imagen por otro camino (un enlace) tampoco se pierde.
  ASSERT_TRUE(QFile::link(en("logo.png"), fuera("enlace.png")));
  EXPECT_EQ(guardar_logo(fuera("enlace.png"), carpeta()), QStringLiteral("logo.png"));
  EXPECT_EQ(leer(en("logo.png")), QByteArray("el de ahora"));
}

TEST_F(Logo, UnIconoElegidoComoLogoNoPisaElDelPrograma) {
  escribir(en("logo.ico"), "icono del programa");
  escribir(fuera("tienda.ICO"), "icono de la tienda");
  // Windows quita puntos y espacios del final: "logo.ico." también sería el ícono.
  escribir(fuera("raro.ico."), "otro");
  const QString a = guardar_logo(fuera("tienda.ICO"), carpeta());
  EXPECT_NE(a, QStringLiteral("logo.ico"));
  const QString b = guardar_logo(fuera("raro.ico."), carpeta());
  EXPECT_NE(b, QStringLiteral("logo.ico"));
  EXPECT_FALSE(b.endsWith(QLatin1Char('.')));
  EXPECT_EQ(leer(en("logo.ico")), QByteArray("icono del programa"));
}

TEST_F(Logo, SinExtensionYCopiaFallida) {
  escribir(en("logo.png"), "png");
  escribir(fuera("imagen"), "sin extensión");
  EXPECT_EQ(guardar_logo(fuera("imagen"), carpeta()), QStringLiteral("logo"));
  EXPECT_FALSE(QFileInfo::exists(en("logo.png")));

  escribir(en("logo.gif"), "gif bueno");
  EXPECT_THROW(guardar_logo(fuera("no-existe.png"), carpeta()), std::runtime_error);
  // La copia fallida no borró el logo que había.
  EXPECT_EQ(leer(en("logo.gif")), QByteArray("gif bueno"));
  EXPECT_THROW(guardar_logo(fuera("imagen"), en("carpeta-que-no-existe")), std::runtime_error);
}

TEST_F(Logo, Buscar) {
  EXPECT_FALSE(ruta_del_logo(base.db(), carpeta()));
  // Ajuste vacío: el primero por orden de extensiones, no por el listado de la carpeta.
  escribir(en("logo.webp"), "w");
  escribir(en("logo.gif"), "g");
  EXPECT_EQ(ruta_del_logo(base.db(), carpeta()), en("logo.gif"));
  // El ajuste nombra un archivo borrado: se busca por nombre.
  escribir(en("logo.png"), "p");
  base->set_config("logo_path", QStringLiteral("logo_borrado.jpg"));
  EXPECT_EQ(ruta_del_logo(base.db(), carpeta()), en("logo.png"));
  // Un ajuste que existe gana, aun siendo una ruta completa de una instalación vieja.
  escribir(fuera("viejo.bmp"), "b");
  base->set_config("logo_path", fuera("viejo.bmp"));
  EXPECT_EQ(ruta_del_logo(base.db(), carpeta()), fuera("viejo.bmp"));
  base->set_config("logo_path", QStringLiteral("logo.webp"));
  EXPECT_EQ(ruta_del_logo(base.db(), carpeta()), en("logo.webp"));
  // Sin poder leer el ajuste, no falla: busca por nombre.
  base->conn().ejecutar("DROP TABLE config");
  EXPECT_EQ(ruta_del_logo(base.db(), carpeta()), en("logo.png"));
}

}  // namespace
