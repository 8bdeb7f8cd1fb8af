// La depuración de rutina (tamaño, carpetas, auditoría vieja, compactar) y quitar los datos de ejemplo.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <QLabel>

#include "mantenimiento_comun.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/mantenimiento/depurar_qt.h"
#include "qt_ui/mantenimiento/mantenimiento_qt.h"

using namespace bruvela;

namespace {

using pruebas::escribir;

class Depurar : public pruebas::ConCarpetaDelPrograma {};

TEST_F(Depurar, LasLineasCuentanSoloLosArchivosSueltosDeCadaCarpeta) {
  for (const QString& c : {rutas::RESPALDOS_DIR(), rutas::TICKETS_DIR()}) QDir().mkpath(c);
  // This is exactly 1 MB, and the next file is half of one: 1048576 + 524288 = 1572864 bytes,
  // shown as 1.50 MB. The two names differ on purpose, because this count takes in both kinds of
  // backup.
  escribir(QDir(rutas::RESPALDOS_DIR()).filePath("bruvela_respaldo_20260801_090000.db"), QByteArray(1048576, 'r'));
  escribir(QDir(rutas::RESPALDOS_DIR()).filePath("antes_de_borrar_historial_20260802_090000.db"),
           QByteArray(524288, 'r'));
  // Ten bytes round to 0.00 MB but still count as one file, so the count and not the size tells
  // whether there is something to delete.
  escribir(QDir(rutas::TICKETS_DIR()).filePath("ticket_000001.png"), QByteArray(10, 't'));
  // Lo que está en subcarpetas no cuenta ni se borra; reportes no existe.
  QDir().mkpath(QDir(rutas::TICKETS_DIR()).filePath("viejos"));
  escribir(QDir(rutas::TICKETS_DIR()).filePath("viejos/ticket_000000.png"), QByteArray(10, 't'));

  DialogoDepurar d(nullptr, base.db(), [] { return QStringLiteral("ana"); });
  // Just the start and the end are compared: the exact size depends on how many pages SQLite uses,
  // and the test needs no more than a file under 1 MB.
  EXPECT_TRUE(d.linea_base()->text().startsWith(QStringLiteral("Tamaño actual del archivo: 0.")));
  EXPECT_TRUE(d.linea_base()->text().endsWith(QStringLiteral(" MB")));
  EXPECT_EQ(d.linea_archivos()->text(), QStringLiteral("respaldos: 2 archivo(s), 1.50 MB  ·  tickets: 1 archivo(s), "
                                                       "0.00 MB  ·  reportes: 0 archivo(s), 0.00 MB"));
  {
    Silenciar no(false);
    d.vaciar_carpetas();
    // Refusing leaves one message, the question itself. It announces 2 backups + 1 ticket = 3
    // files; the one inside the subfolder is not in the sum.
    ASSERT_EQ(no.mensajes().size(), 1u);
    EXPECT_EQ(no.mensajes()[0].texto, QStringLiteral("Se van a borrar 3 archivo(s) de respaldos, tickets y "
                                                     "reportes.\n\nLos respaldos borrados no se pueden recuperar. "
                                                     "¿Continuar?"));
    EXPECT_TRUE(QFile::exists(QDir(rutas::TICKETS_DIR()).filePath("ticket_000001.png")));
  }
  Silenciar s(true);
  d.vaciar_carpetas();
  EXPECT_EQ(s.mensajes().back().texto, QStringLiteral("Se borraron 3 archivo(s)."));
  // It is the same dialog as before, so emptying the folders also has to refresh the line;
  // otherwise it would still show the old counts.
  EXPECT_EQ(d.linea_archivos()->text(), QStringLiteral("respaldos: 0 archivo(s), 0.00 MB  ·  tickets: 0 archivo(s), "
                                                       "0.00 MB  ·  reportes: 0 archivo(s), 0.00 MB"));
  EXPECT_TRUE(QFile::exists(QDir(rutas::TICKETS_DIR()).filePath("viejos/ticket_000000.png")));
  d.vaciar_carpetas();
  // With zero files the user gets a notice instead of a question about deleting nothing. The
  // ticket in the subfolder is still on disk and does not change that.
  EXPECT_EQ(s.mensajes().back(), (MensajeRegistrado{TIPO_INFO, QStringLiteral("Nada que borrar"),
                                                    QStringLiteral("No hay archivos guardados en esas carpetas.")}));
}

TEST_F(Depurar, AuditoriaViejaYCompactar) {
  base->registrar_auditoria(QStringLiteral("ana"), QStringLiteral("PRUEBA"), std::nullopt, std::nullopt,
                            QStringLiteral("hace un mes"));
  // registrar_auditoria is given no date, so the date is moved back afterwards. The UPDATE needs
  // no WHERE because this is the only record. From 25 July to the test date, 25 August, there are
  // 31 days: more than 7 and fewer than 365.
  base->conn().ejecutar("UPDATE auditoria SET fecha = '2026-07-25 10:00:00'");
  DialogoDepurar d(nullptr, base.db(), [] { return QStringLiteral("ana"); });
  EXPECT_EQ(d.linea_auditoria()->text(), QStringLiteral("1 registro(s) de auditoría guardados."));
  {
    // Cancelar el número no pregunta ni borra nada.
    Silenciar s(true);
    // An empty optional stands for closing the number prompt without giving one, which is not the
    // same as answering zero.
    s.dar_numero(std::nullopt);
    d.eliminar_auditoria();
    EXPECT_TRUE(s.mensajes().empty());
  }
  {
    // Nada tiene más de 365 días: no borra, y lo dice igual.
    Silenciar s(true);
    s.dar_numero(365);
    d.eliminar_auditoria();
    EXPECT_EQ(s.mensajes().back().texto, QStringLiteral("Se eliminaron los registros antiguos."));
    // Compare with the 7-day case below, which also ends at 1: here the old record stays and no
    // record of a deletion is added.
    EXPECT_EQ(base->contar_auditoria(), 1);
  }
  {
    Silenciar s(true);
    s.dar_numero(7);
    d.eliminar_auditoria();
    // La de hace un mes se fue; queda la que dice quién borró.
    EXPECT_EQ(base->contar_auditoria(), 1);
    // The count alone cannot tell what happened, since 1 − 1 + 1 is also 1. The action name shows
    // that the remaining record is the new one.
    EXPECT_EQ(base->listar_auditoria()[0].texto("accion"), QStringLiteral("ELIMINAR_AUDITORIA_ANTIGUA"));
  }
  Silenciar s(true);
  d.optimizar();
  EXPECT_EQ(s.mensajes().back().texto, QStringLiteral("La base de datos quedó compactada."));
  // There was one record before compacting and now there are two, so compacting leaves its own
  // mark in the audit trail and the line is refreshed afterwards.
  EXPECT_EQ(d.linea_auditoria()->text(), QStringLiteral("2 registro(s) de auditoría guardados."));
}

class QuitarEjemplo : public pruebas::ConCarpetaDelPrograma {};

TEST_F(QuitarEjemplo, ConfirmaConLoQueQuedaYNoTocaLoEditado) {
  base->cargar_bd_ejemplo();
  // These are the tables that still hold example data, in alphabetical order. The confirmation
  // lists them in this same order.
  EXPECT_EQ(tablas_con_ejemplo(base.db()),
            (QStringList{"clientes", "productos", "proveedores", "servicios", "variantes"}));
  {
    Silenciar no(false);
    // False means nothing was removed. Here the user refused, and the single message is the
    // question with the count of each table.
    EXPECT_FALSE(eliminar_bd_ejemplo(nullptr, base.db()));
    ASSERT_EQ(no.mensajes().size(), 1u);
    EXPECT_EQ(no.mensajes()[0].titulo, QStringLiteral("Eliminar datos de ejemplo"));
    EXPECT_EQ(no.mensajes()[0].texto,
              QStringLiteral("Se van a quitar los datos que vinieron de fábrica:\n\n· Clientes: 5\n· Productos: 8\n"
                             "· Proveedores: 4\n· Servicios: 11\n· Variantes: 8\n\nLo que hayas agregado o editado "
                             "tú NO se toca. ¿Continuar?"));
  }
  // Un cliente editado ya es del negocio.
  const auto editado = base->listar_clientes()[0];
  DatosCliente datos;
  datos.nombre = editado.texto("nombre") + QStringLiteral(" Ruiz");
  // Saving the client takes it out of the example data, even though the row and its id are the
  // same. From here the confirmation counts 4 clients instead of 5.
  base->editar_cliente(editado.entero("id"), datos);
  Silenciar s(true);
  EXPECT_TRUE(eliminar_bd_ejemplo(nullptr, base.db(), [] { return QStringLiteral("ana"); }));
  EXPECT_TRUE(s.mensajes()[0].texto.contains(QStringLiteral("· Clientes: 4\n")));
  EXPECT_EQ(s.mensajes().back().texto, QStringLiteral("Se quitaron los datos de ejemplo."));
  ASSERT_EQ(base->listar_clientes().size(), 1u);
  // The id is compared, and not the name, because the edit changed the name. The one client left
  // has to be the edited one.
  EXPECT_EQ(base->listar_clientes()[0].entero("id"), editado.entero("id"));
  // The edited client is still in the table but no longer counts as an example, so the second call
  // finds nothing, says so and returns false.
  EXPECT_FALSE(eliminar_bd_ejemplo(nullptr, base.db()));
  EXPECT_EQ(s.mensajes().back(), (MensajeRegistrado{TIPO_INFO, QStringLiteral("Nada que eliminar"),
                                                    QStringLiteral("No quedan datos de ejemplo en el sistema.")}));
}

}  // namespace
