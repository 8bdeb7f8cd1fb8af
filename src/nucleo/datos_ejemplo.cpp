/*
 * Builds four fixed lists of sample records: suppliers, products, customers and services. Each
 * accessor fills a function-local static on its first call and afterwards returns a const
 * reference to that same vector, so callers share one copy that lives until the program ends.
 * Products are tied to suppliers by name, and the product list takes those names from the supplier
 * list by position, so the two have to be edited together.
 */
#include "nucleo/datos_ejemplo.h"

namespace bruvela::datos_ejemplo {

namespace {
// The literals hold accents and ñ, so their bytes have to reach this point as UTF-8; another
// encoding would garble names such as "Químicos".
QString t(const char* s) { return QString::fromUtf8(s); }
}  // namespace

// Positions 0 and 1 are read by PRODUCTOS_EJEMPLO(), so a new supplier belongs at the end;
// inserting one at the front would silently move products to another supplier.
const std::vector<ProveedorEjemplo>& PROVEEDORES_EJEMPLO() {
  static const std::vector<ProveedorEjemplo> v = {
      {t("Químicos de Lavandería del Bajío"), t("Rosa Elena Paredes"), t("4771234567"),
       t("ventas@quimicosbajio.com.mx"), t("Blvd. Torres Landa 1520, León, Gto."),
       t("Surte detergentes, suavizantes y cloro a granel; entrega los martes.")},
      {t("Empaques y Ganchos Hernández"), t("Miguel Hernández Soto"), t("3319876543"),
       t("pedidos@empaqueshernandez.mx"), t("Calle Industria 245, Guadalajara, Jal."),
       t("Vende bolsas, ganchos y fundas para ropa; pedido mínimo de 20 paquetes.")},
      {t("Tintorería Fina La Elegante"), t("Laura Castañeda Ruiz"), t("5554433221"),
       t("contacto@tintorerialaelegante.mx"), t("Av. Revolución 880, Coyoacán, CDMX"),
       t("Recibe trajes, vestidos y prendas delicadas para lavado en seco; los regresa en 48 horas.")},
      {t("Servicio Técnico Lavamatic"), t("Jorge Ramírez Olvera"), t("8187654321"), t("soporte@lavamatic.com.mx"),
       t("Av. Constitución 3100, Monterrey, N.L."),
       t("Da mantenimiento y refacciones a lavadoras y secadoras industriales; visitas con cita.")},
  };
  return v;
}

const std::vector<ProductoEjemplo>& PRODUCTOS_EJEMPLO() {
  // Taking the name from the list, instead of typing it again, keeps both spellings identical.
  // These two lookups run on each call, even though the vector below is built only once.
  const QString quimicos = PROVEEDORES_EJEMPLO()[0].nombre;
  const QString empaques = PROVEEDORES_EJEMPLO()[1].nombre;
  // Values follow the field order of the struct, and two swapped numbers would still compile. The
  // first row costs 38.00, sells at 65.00, and has 24 in stock against a minimum of 6. Each row
  // starts above its minimum.
  static const std::vector<ProductoEjemplo> v = {
      {t("Detergente en polvo 1 kg"), t("Detergente multiusos para ropa de color y blanca"), t("Insumos"), 38.00, 65.00,
       quimicos, t("DET-POL-1K"), 24, 6},
      {t("Detergente líquido 1 L"), t("Detergente líquido concentrado"), t("Insumos"), 45.00, 78.00, quimicos,
       t("DET-LIQ-1L"), 18, 6},
      {t("Suavizante de telas 1 L"), t("Suavizante concentrado, aroma lavanda"), t("Insumos"), 32.00, 58.00, quimicos,
       t("SUA-1L"), 20, 6},
      {t("Cloro 950 ml"), t("Blanqueador para ropa blanca"), t("Insumos"), 18.00, 32.00, quimicos, t("CLO-950"), 15, 5},
      {t("Quitamanchas en barra"), t("Barra quitamanchas para prelavado"), t("Insumos"), 22.00, 42.00, quimicos,
       t("QUI-BAR"), 12, 4},
      {t("Bolsa para ropa (paquete 10)"), t("Bolsas de plástico para entregar la ropa doblada"), t("Empaque"), 25.00,
       45.00, empaques, t("BOL-10"), 30, 8},
      {t("Ganchos de plástico (paquete 12)"), t("Ganchos para colgar ropa planchada"), t("Empaque"), 40.00, 70.00,
       empaques, t("GAN-12"), 16, 5},
      {t("Funda para traje"), t("Funda de plástico para traje o vestido"), t("Empaque"), 12.00, 25.00, empaques,
       t("FUN-TRA"), 40, 10},
  };
  return v;
}

const std::vector<ClienteEjemplo>& CLIENTES_EJEMPLO() {
  // The last value is the whole-number descuento: 0 in three rows, 5 and 10 in the other two.
  static const std::vector<ClienteEjemplo> v = {
      {t("María Fernanda López García"), t("5512345678"), t("mafer.lopez@correo.mx"),
       t("Col. Del Valle, Gabriel Mancera 1204"), 0},
      {t("José Luis Martínez Pérez"), t("5523456789"), t("joseluis.mtz@correo.mx"), t("Col. Narvarte, Eje Central 455"),
       0},
      {t("Ana Sofía Ramírez Torres"), t("5534567890"), t("anasofia.rt@correo.mx"), t("Col. Roma Norte, Orizaba 87"), 5},
      {t("Hotel Posada del Sol"), t("5545678901"), t("recepcion@posadadelsol.mx"), t("Col. Centro, Av. Juárez 310"),
       10},
      {t("Carlos Alberto Hernández Ruiz"), t("5556789012"), t("carlos.hdz@correo.mx"),
       t("Col. Portales, Calz. de Tlalpan 1820"), 0},
  };
  return v;
}

const std::vector<ServicioEjemplo>& SERVICIOS_EJEMPLO() {
  // The first number is costo and the second costo_estimado, which is the lower one in each row:
  // 25.00 against 8.00 for a kilo of washing.
  static const std::vector<ServicioEjemplo> v = {
      {t("Lavado por kilo"), 25.00, t("kilo"), 8.00},
      {t("Lavado y planchado por kilo"), 38.00, t("kilo"), 13.00},
      {t("Lavado en seco por kilo"), 55.00, t("kilo"), 22.00},
      {t("Tintorería - Saco"), 180.00, t("pieza"), 70.00},
      {t("Tintorería - Vestido"), 200.00, t("pieza"), 80.00},
      {t("Tintorería - Traje 2 piezas"), 320.00, t("pieza"), 130.00},
      {t("Planchado por prenda"), 18.00, t("pieza"), 5.00},
      {t("Edredón individual"), 130.00, t("pieza"), 48.00},
      {t("Edredón matrimonial o king size"), 190.00, t("pieza"), 68.00},
      {t("Cobija o cortina"), 110.00, t("pieza"), 40.00},
      {t("Lavado de tenis"), 95.00, t("pieza"), 32.00},
      {t("Servicio express (mismo día)"), 60.00, t("pieza"), 20.00},
  };
  return v;
}

}  // namespace bruvela::datos_ejemplo
