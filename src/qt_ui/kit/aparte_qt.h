#pragma once

// Copias de archivos y revisiones que crecen con el archivo, fuera del hilo de la interfaz: el trabajo
// corre en otro hilo mientras la ventana dice que está ocupada (cursor de espera, sin aceptar clics)
// y su bucle de eventos sigue atendiendo. Quien llama espera el final como si fuera una llamada
// directa: lo que el trabajo lanza se vuelve a lanzar aquí, con su mismo tipo.

#include <functional>

class QWidget;

namespace bruvela {

// Una segunda petición mientras otra corre se rechaza con ErrorValidacion: nada corre dos veces.
void correr_aparte(QWidget* padre, const std::function<void()>& trabajo);

// Si hay un trabajo aparte en curso.
bool hay_trabajo_aparte();

}  // namespace bruvela
