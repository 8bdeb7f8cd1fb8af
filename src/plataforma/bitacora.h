#pragma once

// Bitácora de fallas: renglones con fecha y hora en un archivo de la carpeta de datos del usuario.
//
// Cómo se tratan las fallas en todo el programa:
// - Ninguna excepción cruza el bucle de eventos.
// - Una falla se muestra por el kit en español (la oración del almacén, o "No se pudo …" con la
//   causa) o se anota aquí; lo que solo cambia el aspecto vuelve al de fábrica y se anota.
// - Una página que no se puede actualizar lo dice; nunca muestra datos viejos en silencio.
// - Se atrapan los tipos que se esperan (ErrorValidacion, ErrorBaseDatos, std::runtime_error, …);
//   `catch (...)` solo en el borde: la aplicación (AplicacionBruvela::notify), la cima de main, la
//   de un hilo de fondo y esta bitácora; o para limpiar y volver a lanzar.
// - Los errores de lógica (std::logic_error y sus parientes) nunca se tragan: llegan al borde, que
//   los anota y los muestra.
// - Los dispositivos y los servicios de fuera siguen contestando (éxito, mensaje).
// - Aquí nunca va un secreto: ni contraseñas, ni claves, ni fichas de acceso.
//
// Anotar nunca lanza ni detiene al que llama: si el archivo no se puede escribir, el renglón se pierde.
// Se puede llamar desde cualquier hilo.

#include <QString>

namespace bruvela::plataforma {

// Agrega "AAAA-MM-DD hh:mm:ss [origen] texto" (el texto en un solo renglón).
void anotar(const QString& origen, const QString& texto) noexcept;

// Carpeta y archivo de la bitácora: la carpeta de datos del usuario, la misma de la clave de secretos.
QString carpeta_bitacora();
QString ruta_bitacora();

// Pasado este tamaño el archivo se vuelve "<nombre>.1" (se pierde el .1 anterior) y se empieza otro.
inline constexpr qint64 TAMANO_MAXIMO_BITACORA = 1024 * 1024;

// Para las pruebas: otra carpeta (vacía: la de siempre) y otro tamaño máximo (0: el de siempre).
void establecer_carpeta_bitacora(const QString& carpeta);
void establecer_tamano_maximo_bitacora(qint64 bytes);

}  // namespace bruvela::plataforma
