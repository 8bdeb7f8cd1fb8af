#pragma once

// El catálogo de ejemplo de una lavandería: se carga en la primera ejecución para que el sistema
// no arranque vacío, y se puede quitar después sin tocar lo que el negocio capturó.

#include <QString>
#include <vector>

namespace bruvela::datos_ejemplo {

struct ProveedorEjemplo {
  QString nombre;
  QString contacto;
  QString telefono;
  QString correo;
  QString direccion;
  QString notas;
};

struct ProductoEjemplo {
  QString nombre;
  QString descripcion;
  QString categoria;
  double precio_costo;
  double precio_venta;
  QString proveedor;  // nombre de uno de PROVEEDORES_EJEMPLO
  QString codigo;
  int stock;
  int stock_minimo;
};

struct ClienteEjemplo {
  QString nombre;
  QString telefono;
  QString correo;
  QString direccion;
  int descuento;
};

struct ServicioEjemplo {
  QString nombre;
  double costo;
  QString unidad;
  double costo_estimado;
};

const std::vector<ProveedorEjemplo>& PROVEEDORES_EJEMPLO();
const std::vector<ProductoEjemplo>& PRODUCTOS_EJEMPLO();
const std::vector<ClienteEjemplo>& CLIENTES_EJEMPLO();
const std::vector<ServicioEjemplo>& SERVICIOS_EJEMPLO();

}  // namespace bruvela::datos_ejemplo
