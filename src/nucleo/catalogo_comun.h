#pragma once

// Reglas del catálogo que comparten varias pantallas: categorías, equivalencia y mínimos de stock.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace bruvela {

class Database;

// Categorías de fábrica, en este orden. Una categoría que ya usa algún producto sigue en la lista
// aunque no sea de estas.
inline const QStringList OPCIONES_CATEGORIA{
    QStringLiteral("Detergentes"),  QStringLiteral("Suavizantes"),      QStringLiteral("Blanqueadores"),
    QStringLiteral("Quitamanchas"), QStringLiteral("Ganchos y bolsas"), QStringLiteral("Insumos"),
    QStringLiteral("Otros")};

inline const QString TEXTO_OMITIR_ALERTAS = QStringLiteral("Omitir alertas");
inline const QString TEXTO_OMITIR_STOCK = QStringLiteral("Omitir stock");
// "1" a "8" (contada con alertas y ese mínimo), luego las dos formas de omitir.
inline const QStringList OPCIONES_STOCK_MINIMO{
    QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),  QStringLiteral("5"),
    QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"), TEXTO_OMITIR_ALERTAS, TEXTO_OMITIR_STOCK};

// Última entrada del selector de proveedor del formulario de producto, y su valor: un id que
// ningún proveedor puede tener.
inline const QString TEXTO_NUEVO_PROVEEDOR = QStringLiteral("── Nuevo proveedor… ──");
inline constexpr std::int64_t NUEVO_PROVEEDOR = -1;

// Las de fábrica, luego las propias en el orden en que se crearon, luego cualquier otra que use
// algún producto; sin repetir un texto idéntico.
QStringList categorias_disponibles(Database& db);

// La entrada de `disponibles` que es la misma categoría que `nombre` sin contar acentos,
// mayúsculas ni espacios alrededor; nullopt si no hay o el nombre está en blanco.
std::optional<QString> categoria_equivalente(const QString& nombre, const QStringList& disponibles);

}  // namespace bruvela
