// La página de empleados, su formulario y la ventana de los dados de baja, manejados como los
// maneja una persona: por la costura de los diálogos, con mensajes anotados y respuestas de guion.

#include <gtest/gtest.h>

#include "soporte/qt/impresion_qt.h"

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "nucleo/conexion.h"
#include "nucleo/database.h"
#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/registro_paginas_qt.h"
#include "qt_ui/personas/empleados_qt.h"
#include "soporte/base_temporal.h"
#include "soporte/candado_sqlite.h"
#include "soporte/qt/modelos_qt.h"

using namespace bruvela;

namespace {

using pruebas::BaseTemporal;

QPushButton* boton_de(const QWidget& w, const QString& texto) {
  for (auto* b : w.findChildren<QPushButton*>())
    if (b->text() == texto) return b;
  ADD_FAILURE() << "sin botón " << texto.toStdString();
  return nullptr;
}

void pulsar(const QWidget& w, const QString& texto) {
  if (QPushButton* b = boton_de(w, texto)) b->click();
}

QLineEdit* campo(const QWidget& w, const char* nombre) {
  auto* c = w.findChild<QLineEdit*>(QString::fromLatin1(nombre));
  EXPECT_NE(c, nullptr) << nombre;
  return c;
}

PantallaTabla::ObtenerEmpleado como(const char* usuario) {
  return [u = QString::fromUtf8(usuario)] { return std::optional<QString>(u); };
}

// Elige en la tabla (por el orden de la vista) la fila de ese usuario.
template <typename Vista>
bool elegir(Vista& tabla, const ModeloTabla& modelo, QSortFilterProxyModel& proxy, const QString& usuario) {
  for (std::size_t r = 0; r < modelo.filas().size(); ++r)
    if (modelo.filas()[r].texto(QStringLiteral("usuario")) == usuario) {
      tabla.selectRow(proxy.mapFromSource(modelo.index(int(r), 0)).row());
      return true;
    }
  return false;
}
bool elegir(TabEmpleados& p, const QString& usuario) { return elegir(*p.tabla, *p.modelo, *p.proxy, usuario); }

QStringList usuarios(const ModeloTabla& m) {
  QStringList r;
  for (const Fila& f : m.filas()) r << f.texto(QStringLiteral("usuario"));
  return r;
}

struct Equipo {
  BaseTemporal base;
  std::int64_t ana, beto, carla;
  Equipo() {
    ana = base->crear_empleado(QStringLiteral("ana"), QStringLiteral("clave1"), QStringLiteral("Ana Admin"), true);
    beto = base->crear_empleado(QStringLiteral("beto"), QStringLiteral("clave2"), QStringLiteral("Beto Cajero"), false);
    carla =
        base->crear_empleado(QStringLiteral("carla"), QStringLiteral("clave3"), QStringLiteral("Carla Ruiz"), false);
  }
  Fila fila(std::int64_t id) { return *base->obtener_empleado(id); }
};

TEST(PaginaEmpleados, ListaBuscaYPintaALosDadosDeBaja) {
  Equipo e;
  e.base->eliminar_empleado(e.carla, QStringLiteral("ana"));
  TabEmpleados p(e.base.db(), como("ana"));
  p.refrescar();
  auto probadores = pruebas::probar_modelos(p);
  EXPECT_EQ(usuarios(*p.modelo), (QStringList{"ana", "beto", "carla"}));
  EXPECT_EQ(p.pie->text(), QStringLiteral("2 con acceso, 1 dados de baja."));
  EXPECT_FALSE(boton_de(p, "Editar")->isEnabled());
  EXPECT_FALSE(boton_de(p, "Eliminar")->isEnabled());
  EXPECT_TRUE(boton_de(p, "+ Agregar empleado")->isEnabled());

  // La dada de baja sigue en la lista, en gris y con su estado; las activas sin fondo.
  const int r = 2;
  EXPECT_EQ(p.modelo->index(r, 2).data().toString(), QStringLiteral("Cajero"));
  EXPECT_EQ(p.modelo->index(r, 3).data().toString(), QStringLiteral("Inactivo"));
  EXPECT_EQ(p.modelo->index(r, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(FONDO_INACTIVO));
  EXPECT_FALSE(p.modelo->index(0, 0).data(Qt::BackgroundRole).isValid());
  EXPECT_EQ(p.modelo->index(0, 2).data().toString(), QStringLiteral("Administrador"));
  p.poner_oscuro(true);
  p.refrescar();
  EXPECT_EQ(p.modelo->index(r, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(FONDO_INACTIVO_OSCURO));

  // La búsqueda en minúsculas encuentra mayúsculas del nombre y conserva a los dados de baja.
  p.busqueda->setText(QStringLiteral("  ruiz "));
  EXPECT_EQ(usuarios(*p.modelo), QStringList{"carla"});
  EXPECT_EQ(p.pie->text(), QStringLiteral("0 con acceso, 1 dados de baja."));
  p.busqueda->setText(QStringLiteral("BET"));
  EXPECT_EQ(usuarios(*p.modelo), QStringList{"beto"});
  p.busqueda->clear();

  ASSERT_TRUE(elegir(p, "beto"));
  EXPECT_TRUE(boton_de(p, "Editar")->isEnabled());
  EXPECT_TRUE(boton_de(p, "Eliminar")->isEnabled());
  // La página llega al riel solo para administradores, en lugar de su renglón pendiente.
  const EntradaPagina* entrada = pagina_registrada(QStringLiteral("empleados"));
  ASSERT_NE(entrada, nullptr);
  EXPECT_TRUE(entrada->fabrica);
  EXPECT_EQ(entrada->permiso, std::optional<QString>(QStringLiteral("admin")));
}

TEST(PaginaEmpleados, NadieSeDaDeBajaASiMismo) {
  Equipo e;
  TabEmpleados p(e.base.db(), como("ana"));
  p.refrescar();
  Silenciar s;
  ASSERT_TRUE(elegir(p, "ana"));
  pulsar(p, "Eliminar");
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0], (MensajeRegistrado{TIPO_ERROR, QStringLiteral("No se puede"),
                                                QStringLiteral("No puedes eliminar el usuario con el que estás "
                                                               "trabajando.")}));
  EXPECT_TRUE(e.fila(e.ana).bandera("activo"));

  // Otro sí, tras confirmar; queda en la lista como inactivo y sin selección.
  s.responder(true);
  ASSERT_TRUE(elegir(p, "beto"));
  pulsar(p, "Eliminar");
  EXPECT_EQ(s.mensajes().size(), 2u);
  EXPECT_EQ(s.mensajes()[1].titulo, QStringLiteral("Confirmar"));
  EXPECT_TRUE(s.mensajes()[1].texto.startsWith(QStringLiteral("¿Eliminar a 'beto'?\n\nSi ya trabajó")));
  EXPECT_FALSE(e.fila(e.beto).bandera("activo"));
  EXPECT_FALSE(p.fila_elegida());
  EXPECT_EQ(p.pie->text(), QStringLiteral("2 con acceso, 1 dados de baja."));
}

// Dos administradores, cada uno en su computadora, se dan de baja el uno al otro a la vez:
// solo una baja pasa, la otra ve el rechazo del almacén.
TEST(PaginaEmpleados, DosAdministradoresNoSeDanDeBajaElUnoAlOtro) {
  Equipo e;
  e.base->editar_empleado(e.beto, QStringLiteral("Beto Cajero"), true, true, std::nullopt, QStringLiteral("ana"));
  pruebas::EsperasDelCandado esperas;
  auto de_ana = e.base.abrir_otra();
  auto de_beto = e.base.abrir_otra();
  TabEmpleados p(*de_ana, como("ana"));
  p.refrescar();
  ASSERT_TRUE(elegir(p, "beto"));

  std::latch beto_escribe(1);
  std::thread t([&] {
    Escritura w(de_beto->conn());
    de_beto->eliminar_empleado(e.ana, QStringLiteral("beto"));
    beto_escribe.count_down();
    // Confirma cuando la baja de Ana ya espera el candado.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (esperas.esperando() < 1 && std::chrono::steady_clock::now() < limite) std::this_thread::yield();
    w.confirmar();
  });
  beto_escribe.wait();
  Silenciar s;
  s.responder(true);
  pulsar(p, "Eliminar");
  t.join();
  EXPECT_EQ(esperas.esperando(), 1);
  ASSERT_EQ(s.mensajes().size(), 2u);
  EXPECT_EQ(s.mensajes()[1], (MensajeRegistrado{TIPO_ERROR, QStringLiteral("No se pudo eliminar"),
                                                QStringLiteral("Debe existir al menos un administrador activo.")}));
  EXPECT_FALSE(e.fila(e.ana).bandera("activo"));
  EXPECT_TRUE(e.fila(e.beto).bandera("activo"));
  EXPECT_TRUE(e.fila(e.beto).bandera("es_admin"));
}

// Llena el formulario que la página abre y pulsa "Guardar"; devuelve el resultado del diálogo.
Silenciar::Manejador llenar(QString nombre, QString usuario, QString password, QString repetida) {
  return [=](QDialog& d) {
    campo(d, "nombre")->setText(nombre);
    if (!campo(d, "usuario")->isReadOnly()) campo(d, "usuario")->setText(usuario);
    campo(d, "password")->setText(password);
    campo(d, "confirmacion")->setText(repetida);
    pulsar(d, "Guardar");
    return d.result();
  };
}

TEST(FormularioEmpleado, LasContrasenasCuentanCaracteresTalComoSeEscriben) {
  struct Caso {
    const char* password;
    const char* repetida;
    std::optional<MensajeRegistrado> error;  // sin error: la cuenta se crea y entra con esa contraseña
  };
  const MensajeRegistrado corta{TIPO_ERROR, QStringLiteral("Error de validación"),
                                QStringLiteral("La contraseña debe tener al menos 4 caracteres.")};
  const Caso casos[] = {
      {"abc", "abc", corta},
      {"    ", "    ", std::nullopt},  // cuatro blancos: valen como se escribieron
      {"😀😀", "😀😀", corta},             // dos caracteres aunque ocupen cuatro unidades de texto
      {"ñáéí", "ñáéí", std::nullopt},
      {"", "",
       MensajeRegistrado{TIPO_ERROR, QStringLiteral("Falta un dato"), QStringLiteral("La contraseña es obligatoria.")}},
      {"abcd", "abce",
       MensajeRegistrado{TIPO_ERROR, QStringLiteral("Error"), QStringLiteral("Las contraseñas no coinciden.")}},
  };
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.password);
    Equipo e;
    TabEmpleados p(e.base.db(), como("ana"));
    p.refrescar();
    const QString usuario = QStringLiteral("nuevo%1").arg(++n);
    const QString password = QString::fromUtf8(c.password);
    Silenciar s;
    s.con_dialogo(llenar(QStringLiteral(" Nuevo Empleado "), usuario, password, QString::fromUtf8(c.repetida)));
    pulsar(p, "+ Agregar empleado");
    const bool creado = e.base->autenticar(usuario, password).has_value();
    if (c.error) {
      ASSERT_EQ(s.mensajes().size(), 1u);
      EXPECT_EQ(s.mensajes()[0], *c.error);
      EXPECT_FALSE(creado);
      EXPECT_FALSE(usuarios(*p.modelo).contains(usuario));
    } else {
      EXPECT_TRUE(s.mensajes().empty());
      EXPECT_TRUE(creado);
      EXPECT_TRUE(usuarios(*p.modelo).contains(usuario));  // la página recargó
    }
    // Lo escrito nunca sale en un mensaje.
    for (const auto& m : s.mensajes()) {
      if (!password.trimmed().isEmpty()) {
        EXPECT_FALSE(m.texto.contains(password)) << m.texto.toStdString();
      }
    }
  }
}

TEST(FormularioEmpleado, ErroresDelAlmacenYDatosQueFaltan) {
  Equipo e;
  e.base->eliminar_empleado(e.carla, QStringLiteral("ana"));
  struct Caso {
    const char* nombre;
    const char* usuario;
    MensajeRegistrado error;
  };
  const Caso casos[] = {
      {"  ", "x", {TIPO_ERROR, "Falta un dato", "El nombre y el usuario son obligatorios."}},
      {"Otra Carla", " ", {TIPO_ERROR, "Falta un dato", "El nombre y el usuario son obligatorios."}},
      // El usuario de una cuenta dada de baja tampoco se repite.
      {"Otra Carla", " carla ", {TIPO_ERROR, "Error", "Ya existe un empleado con ese usuario."}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.usuario);
    FormularioEmpleado f(nullptr, e.base.db(), std::nullopt, como("ana"));
    campo(f, "nombre")->setText(QString::fromUtf8(c.nombre));
    campo(f, "usuario")->setText(QString::fromUtf8(c.usuario));
    campo(f, "password")->setText(QStringLiteral("clave"));
    campo(f, "confirmacion")->setText(QStringLiteral("clave"));
    Silenciar s;
    pulsar(f, "Guardar");
    ASSERT_EQ(s.mensajes().size(), 1u);
    EXPECT_EQ(s.mensajes()[0], c.error);
    EXPECT_FALSE(f.guardado);
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(campo(f, "nombre")->text(), QString::fromUtf8(c.nombre));  // lo escrito se queda
  }

  // La única administradora no se quita a sí misma el permiso; el formulario sigue abierto.
  FormularioEmpleado f(nullptr, e.base.db(), e.fila(e.ana), como("ana"));
  EXPECT_TRUE(campo(f, "usuario")->isReadOnly());
  EXPECT_EQ(campo(f, "password")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(campo(f, "confirmacion")->echoMode(), QLineEdit::Password);
  f.findChild<QCheckBox*>("es_admin")->click();  // desmarcar no pregunta
  Silenciar s;
  pulsar(f, "Guardar");
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0],
            (MensajeRegistrado{TIPO_ERROR, "Error de validación", "Debe existir al menos un administrador activo."}));
  EXPECT_FALSE(f.guardado);
  EXPECT_TRUE(e.fila(e.ana).bandera("es_admin"));
}

TEST(FormularioEmpleado, LaPreguntaDelAdministradorSoloAlMarcarla) {
  Equipo e;
  const QString hash_antes = e.fila(e.beto).texto("password_hash");
  {
    // Abrir a un administrador ya marcado no pregunta nada.
    Silenciar s;
    FormularioEmpleado f(nullptr, e.base.db(), e.fila(e.ana), como("ana"));
    EXPECT_TRUE(f.findChild<QCheckBox*>("es_admin")->isChecked());
    EXPECT_TRUE(f.findChild<QCheckBox*>("activo")->isChecked());
    EXPECT_TRUE(s.mensajes().empty());
  }
  FormularioEmpleado f(nullptr, e.base.db(), e.fila(e.beto), como("ana"));
  auto* admin = f.findChild<QCheckBox*>("es_admin");
  Silenciar s;
  s.responder(false).responder(true);
  admin->click();
  EXPECT_FALSE(admin->isChecked());  // "No" la desmarca
  admin->click();
  EXPECT_TRUE(admin->isChecked());
  ASSERT_EQ(s.mensajes().size(), 2u);
  EXPECT_EQ(s.mensajes()[0].titulo, QStringLiteral("Confirmar administrador"));
  EXPECT_TRUE(s.mensajes()[0].texto.endsWith(QStringLiteral("borrar historial.\n\n¿Seguro?")));
  EXPECT_FALSE(e.fila(e.beto).bandera("es_admin"));  // nada se guarda antes de "Guardar"

  // Con las dos contraseñas vacías se conserva la guardada.
  pulsar(f, "Guardar");
  EXPECT_TRUE(f.guardado);
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_TRUE(e.fila(e.beto).bandera("es_admin"));
  EXPECT_EQ(e.fila(e.beto).texto("password_hash"), hash_antes);
  EXPECT_EQ(s.mensajes().size(), 2u);
}

TEST(EmpleadosInactivos, BorrarParaSiempreLoQuitaDeLasDosListas) {
  Equipo e;
  e.base->eliminar_empleado(e.beto, QStringLiteral("ana"));
  e.base->eliminar_empleado(e.carla, QStringLiteral("ana"));
  TabEmpleados p(e.base.db(), como("ana"));
  p.refrescar();
  Silenciar s;
  s.con_dialogo([&](QDialog& d) {
    auto& v = dynamic_cast<DialogoEmpleadosInactivos&>(d);
    auto probador = pruebas::probar_modelo(v.modelo());
    EXPECT_EQ(usuarios(*v.modelo()), (QStringList{"beto", "carla"}));
    pulsar(d, "Eliminar para siempre");  // sin elegir
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(v.tabla()->model());
    EXPECT_TRUE(elegir(*v.tabla(), *v.modelo(), *proxy, QStringLiteral("carla")));
    s.responder(true);
    pulsar(d, "Eliminar para siempre");
    EXPECT_EQ(usuarios(*v.modelo()), QStringList{"beto"});
    pulsar(d, "Cerrar");
    return d.result();
  });
  pulsar(p, "🗑 Inactivos");
  ASSERT_EQ(s.mensajes().size(), 2u);
  EXPECT_EQ(s.mensajes()[0], (MensajeRegistrado{TIPO_AVISO, "Aviso", "Elige un empleado de la lista."}));
  EXPECT_EQ(s.mensajes()[1].titulo, QStringLiteral("Eliminar permanentemente"));
  EXPECT_TRUE(s.mensajes()[1].texto.startsWith(QStringLiteral("¿Eliminar PARA SIEMPRE a 'Carla Ruiz' (carla)?")));
  // La página recargó al cerrarse la ventana; la auditoría conserva el usuario como texto.
  EXPECT_EQ(usuarios(*p.modelo), (QStringList{"ana", "beto"}));
  EXPECT_FALSE(e.base->obtener_empleado(e.carla));
  auto auditoria = e.base->conn().consultar(
      "SELECT empleado_usuario, detalle FROM auditoria WHERE accion = 'ELIMINAR_EMPLEADO_PERMANENTE'");
  ASSERT_EQ(auditoria.size(), 1u);
  EXPECT_EQ(auditoria[0].texto("empleado_usuario"), QStringLiteral("ana"));
  EXPECT_EQ(auditoria[0].texto("detalle"), QStringLiteral("Eliminó permanentemente a 'Carla Ruiz' (carla)"));
}

}  // namespace
