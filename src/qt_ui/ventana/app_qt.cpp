#include "qt_ui/ventana/app_qt.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>

#include "nucleo/database.h"
#include "nucleo/errores.h"
#include "nucleo/instancia.h"
#include "nucleo/logo.h"
#include "nucleo/respaldos.h"
#include "nucleo/rutas.h"
#include "nucleo/version.h"
#include "plataforma/bitacora.h"
#include "plataforma/rastro_caidas.h"
#include "qt_ui/ajustes/correo_qt.h"
#include "qt_ui/caja/turno_qt.h"
#include "qt_ui/kit/campos_qt.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "qt_ui/ventana/login_qt.h"
#include "qt_ui/ventana/primer_arranque_qt.h"
#include "qt_ui/ventana/ventana_principal_qt.h"
#include "servicios/buscador_actualizaciones.h"

namespace bruvela {

namespace {

// Quien arranca el programa desde una terminal o un registro también ve por qué no abrió.
void fallar(const QString& titulo, const QString& texto) {
  std::fprintf(stderr, "%s\n%s\n", titulo.toUtf8().constData(), texto.toUtf8().constData());
  std::fflush(stderr);
  showerror(titulo, texto);
}

// Antes de soltar el almacén se van las ventanas que lo usan, también las ya retiradas.
struct SinVentanasAlSalir {
  ~SinVentanasAlSalir() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QPointer<VentanaPrincipal>> ventanas;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* v = qobject_cast<VentanaPrincipal*>(w)) ventanas << v;
    for (const QPointer<VentanaPrincipal>& v : ventanas) delete v.data();
  }
};

int arrancar(const QString& ruta) {
  const instancia::Acceso acceso = instancia::tomar(ruta);
  if (acceso == instancia::Acceso::sin_permiso) {
    const QString carpeta = QDir::toNativeSeparators(QFileInfo(ruta).absolutePath());
    fallar(QStringLiteral("No se puede escribir en la carpeta"),
           QStringLiteral("El programa no puede guardar nada en la carpeta de la base de datos:\n%1\n\n"
                          "Pide a quien administra la computadora que le dé permiso de escritura a tu usuario en "
                          "esa carpeta, o copia la base de datos a una carpeta tuya y ábrela desde ahí.")
               .arg(carpeta));
    return SALIDA_SIN_ALMACEN;
  }
  if (acceso == instancia::Acceso::ya_abierto) {
    fallar(QStringLiteral("El sistema ya está abierto"),
           QStringLiteral("El programa ya se está ejecutando: en esta computadora, o en otra si la carpeta de la base "
                          "de datos está compartida.\n\nCierra esa ventana antes de abrir una nueva, para no perder "
                          "información al guardar."));
    return SALIDA_YA_ABIERTO;
  }
  std::unique_ptr<Database> db;
  try {
    db = std::make_unique<Database>(ruta);
  } catch (const std::runtime_error& e) {
    plataforma::anotar(QStringLiteral("arranque"), QStringLiteral("%1: %2").arg(ruta, mensaje_de(e)));
    fallar(QStringLiteral("No se pudo abrir la base de datos"),
           // El almacén ya dice el porqué en español primero y deja el texto del motor de detalle.
           QStringLiteral("%1\n\nArchivo: %2").arg(mensaje_de(e), QDir::toNativeSeparators(ruta)));
    return SALIDA_SIN_ALMACEN;
  }
  SinVentanasAlSalir sin_ventanas;
  // Los reportes salen por correo con la cuenta SMTP de los ajustes.
  poner_enviador_correo(enviador_smtp());
  try {
    try {
      cargar_apariencia(*db);
    } catch (const std::runtime_error& e) {
      // Lo cosmético nunca impide abrir: queda el aspecto de fábrica.
      plataforma::anotar(QStringLiteral("apariencia"), QStringLiteral("Aspecto de fábrica: %1").arg(mensaje_de(e)));
    }
    avisar_de_la_caida_anterior();
    if (!estrenar(*db)) return SALIDA_ABANDONO;
    VentanaLogin login(*db);
    if (ejecutar(login) != QDialog::Accepted || !login.empleado) return SALIDA_ABANDONO;
    if (!resolver_turno(*db, *login.empleado)) return SALIDA_ABANDONO;
    auto* ventana = new VentanaPrincipal(*db, *login.empleado);
    ventana->showMaximized();
    ventana->buscador_actualizaciones()->iniciar();
    // Si su puerto está ocupado, el programa sigue sin el enlace del teléfono.
    ventana->encender_movil();
    ventana->avisar_del_respaldo_externo();
    revisar_integridad_en_segundo_plano(ruta, ventana);
  } catch (const std::runtime_error& e) {
    plataforma::anotar(QStringLiteral("arranque"), mensaje_de(e));
    fallar(QStringLiteral("No se pudo iniciar el sistema"), mensaje_de(e));
    return SALIDA_SIN_ALMACEN;
  }
  return QApplication::exec();
}

// Qué se anota y qué se muestra de una falla que llegó al borde.
struct Descripcion {
  QString anotada;
  QString mostrada;
};

Descripcion describir(std::exception_ptr falla) {
  try {
    std::rethrow_exception(falla);
  } catch (const std::logic_error& e) {
    return {QStringLiteral("Error de lógica: %1").arg(QString::fromUtf8(e.what())),
            QStringLiteral("Error del programa: %1").arg(QString::fromUtf8(e.what()))};
  } catch (const std::bad_alloc&) {
    return {QStringLiteral("Sin memoria"), QStringLiteral("La computadora se quedó sin memoria.")};
  } catch (const std::exception& e) {
    return {mensaje_de(e), mensaje_de(e)};
  } catch (...) {
    return {QStringLiteral("Falla desconocida"), QStringLiteral("Falla desconocida.")};
  }
}

bool& mostrando_falla() {
  static bool b = false;
  return b;
}

}  // namespace

void avisar_de_la_caida_anterior(QWidget* padre) {
  const std::optional<QString> rastro = plataforma::caida_anterior();
  if (!rastro) return;
  showwarning(QStringLiteral("El programa se cerró inesperadamente"),
              QStringLiteral("La última vez el programa se cerró de forma inesperada. Lo que pasó quedó anotado "
                             "en:\n%1\n\nSi vuelve a pasar, entrega ese archivo a quien te da soporte.")
                  .arg(QDir::toNativeSeparators(*rastro)),
              padre);
}

void revisar_integridad_en_segundo_plano(const QString& ruta, QWidget* ventana) {
  QPointer<QWidget> destino(ventana);
  QThread* hilo = QThread::create([ruta, destino] {
    std::optional<QString> problema;
    try {
      problema = respaldos::problema_de_integridad(ruta);
    } catch (const std::exception& e) {
      // La cima del hilo de fondo es su borde: se anota y la ventana sigue.
      plataforma::anotar(QStringLiteral("integridad"), QString::fromUtf8(e.what()));
      return;
    }
    if (!problema) return;
    QMetaObject::invokeMethod(
        qApp,
        [destino, detalle = *problema] {
          if (!destino) return;
          showwarning(QStringLiteral("La base de datos tiene daños"),
                      QStringLiteral("La revisión del archivo de datos encontró daños. Algunas ventas o cambios "
                                     "podrían no guardarse. Pide ayuda para recuperarlo desde el último respaldo "
                                     "bueno de la carpeta «respaldos», y no borres esos respaldos.\n\nDetalle: %1")
                          .arg(detalle),
                      destino);
        },
        Qt::QueuedConnection);
  });
  QObject::connect(hilo, &QThread::finished, hilo, &QObject::deleteLater);
  hilo->start(QThread::LowPriority);
}

void atender_falla_del_borde(const QString& origen, std::exception_ptr falla) {
  const Descripcion d = describir(falla);
  plataforma::anotar(origen, d.anotada);
  if (mostrando_falla() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  mostrando_falla() = true;
  try {
    showerror(QStringLiteral("Error inesperado"),
              QStringLiteral("No se pudo completar la operación.\n\n%1\n\nEl detalle quedó anotado en:\n%2")
                  .arg(d.mostrada, QDir::toNativeSeparators(plataforma::ruta_bitacora())));
  } catch (...) {
    plataforma::anotar(origen, QStringLiteral("No se pudo mostrar el aviso de la falla anterior"));
  }
  mostrando_falla() = false;
}

AplicacionBruvela::AplicacionBruvela(int& argc, char** argv) : QApplication(argc, argv) {}

bool AplicacionBruvela::notify(QObject* receptor, QEvent* evento) {
  try {
    return QApplication::notify(receptor, evento);
  } catch (...) {
    atender_falla_del_borde(QStringLiteral("bucle de eventos"), std::current_exception());
    return false;
  }
}

int main(int argc, char** argv) {
  try {
    std::unique_ptr<QApplication> propia;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
      propia = std::make_unique<AplicacionBruvela>(argc, argv);
      app = propia.get();
      // Solo el programa de verdad: quien lo llama desde dentro (las pruebas) tiene sus propios manejadores.
      plataforma::instalar_rastro_de_caidas(version::VERSION);
      preparar_aplicacion(*app);
    }
    que_las_cantidades_se_reemplacen(*app);
    // Después de crear la aplicación: ella quita de argv las opciones que son suyas.
    const QString ruta = argc > 1 && argv[1] ? QString::fromLocal8Bit(argv[1]) : rutas::DB_PATH();
    return arrancar(ruta);
  } catch (...) {
    // El borde del arranque: lo que escapó de todo lo anterior (también un error de lógica).
    const Descripcion d = describir(std::current_exception());
    std::fprintf(stderr, "No se pudo iniciar el sistema\n%s\n", d.anotada.toUtf8().constData());
    std::fflush(stderr);
    atender_falla_del_borde(QStringLiteral("arranque"), std::current_exception());
    return SALIDA_FALLA;
  }
}

bool hace_falta_estrenar(Database& db) { return !db.hay_empleados(); }

std::pair<QString, std::optional<QString>> pedir_nombre_y_logo(QWidget* padre, GuardarLogo guardar) {
  DialogoBienvenida bienvenida(padre);
  if (ejecutar(bienvenida) != QDialog::Accepted || !bienvenida.resultado)
    return {NOMBRE_NEGOCIO_POR_OMISION, std::nullopt};
  if (!bienvenida.logo_elegido) return {*bienvenida.resultado, std::nullopt};
  try {
    const QString nombre = guardar ? guardar(*bienvenida.logo_elegido) : guardar_logo(*bienvenida.logo_elegido);
    return {*bienvenida.resultado, nombre};
  } catch (const std::runtime_error& e) {
    showerror(QStringLiteral("No se pudo guardar el logo"),
              QStringLiteral("El nombre del negocio sí se guardó, pero la imagen no:\n%1\n\nLo puedes intentar "
                             "después en Configuración > Mi Sistema > Cambiar logo.")
                  .arg(mensaje_de(e)),
              padre);
    return {*bienvenida.resultado, std::nullopt};
  }
}

bool crear_primer_admin(Database& db, QWidget* padre) {
  DialogoPrimerAdmin dialogo(db, padre);
  ejecutar(dialogo);
  if (!dialogo.creado) return false;
  try {
    db.cargar_bd_ejemplo();
  } catch (const std::runtime_error& e) {
    // La carga se deshizo entera; la cuenta ya existe y se puede trabajar con el catálogo vacío.
    showerror(QStringLiteral("No se pudo cargar el catálogo de ejemplo"),
              QStringLiteral("La cuenta de administrador sí quedó creada; el catálogo empieza vacío.\n\n%1")
                  .arg(mensaje_de(e)),
              padre);
  }
  return true;
}

bool estrenar(Database& db) {
  if (!hace_falta_estrenar(db)) return true;
  const auto [nombre, logo] = pedir_nombre_y_logo();
  db.set_config(CLAVE_NOMBRE_NEGOCIO, nombre);
  if (logo) db.set_config(CLAVE_LOGO, *logo);
  return crear_primer_admin(db);
}

bool resolver_turno(Database& db, const Fila& empleado, QWidget* padre) {
  try {
    // El cajón se comparte entre quien sale y quien entra: un turno abierto por otro sigue en uso.
    if (db.turno_abierto()) return true;
  } catch (const std::runtime_error& e) {
    // Sin saberlo no se pide un monto: la ventana principal vuelve a preguntar por el turno.
    plataforma::anotar(QStringLiteral("turno"), QStringLiteral("No se pudo saber si hay turno: %1").arg(mensaje_de(e)));
    return true;
  }
  return abrir_turno(padre, db, empleado.texto("usuario"));
}

}  // namespace bruvela
