#pragma once

// El logo del negocio en pantalla: cargado dentro de un cuadrado y en un marco de tamaño fijo.

#include <optional>

#include <QPixmap>
#include <QString>

class QLabel;
class QWidget;

namespace bruvela {

class Database;

inline constexpr int LADO_LOGO = 132;
inline constexpr int LADO_LOGO_CHICO = 84;
inline constexpr int AIRE_LOGO = 8;
inline constexpr double MAXIMO_AGRANDAR = 2.0;

// El logo dentro de un cuadrado de lado `alto`, sin recortar ni deformar; una imagen chica se
// agranda a lo más al doble. nullopt sin logo o si el archivo no abre como imagen.
std::optional<QPixmap> logo_del_negocio(Database& db, double alto = LADO_LOGO, const QString& carpeta = QString());

// Marco de (lado + 16) × (lado + 16) con el logo al centro, o nullptr sin logo.
QLabel* etiqueta_de_logo(Database& db, int lado = LADO_LOGO, const QString& carpeta = QString(), bool oscuro = false,
                         QWidget* parent = nullptr);

// Desde el menú: elige una imagen, la guarda y la anota. true cuando quedó un logo nuevo.
bool cambiar_logo(QWidget* padre, Database& db, const QString& carpeta = QString());

}  // namespace bruvela
