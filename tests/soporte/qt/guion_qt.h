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

#include "qt_ui/dialogos_qt.h"
#include "qt_ui/login_qt.h"

namespace bruvela::pruebas {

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

}  // namespace bruvela::pruebas
