#pragma once

#include <string>

#include "soporte/servidor_http.h"

namespace bruvela::pruebas {

// Un certificado autofirmado hecho al momento, válido una hora, para los nombres de `nombres`
// (forma de subjectAltName: "IP:127.0.0.1", "DNS:otro.ejemplo.mx").
ServidorHttp::Tls hacer_certificado(const std::string& nombres);

}  // namespace bruvela::pruebas
