#pragma once

// Los modelos de las tablas se revisan con QAbstractItemModelTester en modo fatal: un modelo roto
// (un rowCount que olvida al padre, un reinicio sin avisar) detiene las pruebas en el acto. También
// un aviso de después (layoutChanged, modelReset) sin su aviso de antes: un layoutChanged suelto deja
// al proxy de orden con índices persistentes ya liberados.

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QObject>

#include <memory>
#include <vector>

namespace bruvela::pruebas {

using Probador = std::unique_ptr<QAbstractItemModelTester>;

inline Probador probar_modelo(QAbstractItemModel* modelo) {
  return std::make_unique<QAbstractItemModelTester>(modelo, QAbstractItemModelTester::FailureReportingMode::Fatal);
}

// Todos los modelos que cuelgan de `raiz` (las tablas de una página, su proxy de orden).
inline std::vector<Probador> probar_modelos(QObject& raiz) {
  std::vector<Probador> r;
  for (QAbstractItemModel* m : raiz.findChildren<QAbstractItemModel*>()) r.push_back(probar_modelo(m));
  return r;
}

}  // namespace bruvela::pruebas
