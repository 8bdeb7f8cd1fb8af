#pragma once

// Encontrar y pulsar un botón por su texto, como lo haría una persona.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QString>
#include <QTest>
#include <QWidget>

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

}  // namespace bruvela::pruebas
