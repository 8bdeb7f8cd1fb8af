#pragma once

// Lo que los guiones de las pruebas hacen como lo haría una persona: pulsar un botón por su texto,
// entrar con un usuario y su contraseña.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QWidget>

#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/ventana/login_qt.h"
#include "qt_ui/ventana/primer_arranque_qt.h"

namespace bruvela::pruebas {

// Un hijo por su nombre de objeto; la prueba falla si no está.
template <typename T>
T* hijo(const QWidget& w, const char* nombre) {
  T* h = w.findChild<T*>(QString::fromLatin1(nombre));
  EXPECT_NE(h, nullptr) << nombre;
  return h;
}

inline QPushButton* boton(const QWidget& w, const QString& texto) {
  for (auto* b : w.findChildren<QPushButton*>())
    if (b->text() == texto) return b;
  ADD_FAILURE() << "sin botón " << texto.toStdString();
  return nullptr;
}

inline void clic(const QWidget& w, const QString& texto) {
  if (QPushButton* b = boton(w, texto)) QTest::mouseClick(b, Qt::LeftButton);
}

// Para el guion de `Silenciar`: elige al usuario en la ventana de entrada y pulsa "Entrar".
inline Silenciar::Manejador entrar_como(const char* usuario, const char* password) {
  return [=](QDialog& d) {
    auto& login = dynamic_cast<VentanaLogin&>(d);
    login.lista_usuarios()->setCurrentIndex(login.lista_usuarios()->findData(QString::fromUtf8(usuario)));
    login.campo_password()->setText(QString::fromUtf8(password));
    login.entrar();
    return d.result();
  };
}

// La bienvenida de la primera vez, contestada con el nombre del negocio.
inline Silenciar::Manejador bienvenida_como(const QString& negocio) {
  return [=](QDialog& d) {
    dynamic_cast<DialogoBienvenida&>(d).resultado = negocio;
    return int(QDialog::Accepted);
  };
}

// El primer administrador, llenado y creado como lo haría una persona.
inline Silenciar::Manejador primer_administrador(const QString& nombre, const QString& usuario,
                                                 const QString& password) {
  return [=](QDialog& d) {
    auto c = [&](const char* n) { return d.findChild<QLineEdit*>(QString::fromLatin1(n)); };
    c("nombre")->setText(nombre);
    c("usuario")->setText(usuario);
    c("password")->setText(password);
    c("confirmacion")->setText(password);
    clic(d, QStringLiteral("Crear administrador"));
    return d.result();
  };
}

}  // namespace bruvela::pruebas
