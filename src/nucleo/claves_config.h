#pragma once

// Las claves de la tabla `config` y sus valores de fábrica, en un solo lugar.
// Los archivos ya guardados dependen de estos textos: una clave nunca se renombra.

#include <QString>

namespace bruvela {

// Así se guardan los ajustes de sí o no.
inline const QString CONFIG_SI = QStringLiteral("1");
inline const QString CONFIG_NO = QStringLiteral("0");

// ----- Datos del negocio -----
// El nombre conserva la clave de la primera versión del programa.
inline const QString CLAVE_NOMBRE_NEGOCIO = QStringLiteral("nombre_farmacia");
inline const QString NOMBRE_NEGOCIO_POR_OMISION = QStringLiteral("Mi Lavandería");
inline const QString CLAVE_RAZON_SOCIAL_NEGOCIO = QStringLiteral("razon_social_farmacia");
inline const QString CLAVE_SUCURSAL_NEGOCIO = QStringLiteral("sucursal_farmacia");
inline const QString CLAVE_DIRECCION_NEGOCIO = QStringLiteral("direccion_farmacia");
inline const QString CLAVE_LOCALIDAD_NEGOCIO = QStringLiteral("localidad_farmacia");
inline const QString CLAVE_TELEFONO_NEGOCIO = QStringLiteral("telefono_farmacia");
inline const QString CLAVE_RFC_NEGOCIO = QStringLiteral("rfc_farmacia");
inline const QString CLAVE_CODIGO_POSTAL_NEGOCIO = QStringLiteral("codigo_postal_farmacia");
inline const QString CLAVE_CORREO_NEGOCIO = QStringLiteral("correo_farmacia");
// Solo la clave del régimen del SAT (p. ej. 626), nunca su nombre.
inline const QString CLAVE_REGIMEN_FISCAL_NEGOCIO = QStringLiteral("regimen_fiscal_farmacia");
// Nombre del archivo del logo, relativo a la carpeta del programa.
inline const QString CLAVE_LOGO = QStringLiteral("logo_path");

// ----- Apariencia -----
inline const QString CLAVE_TEMA = QStringLiteral("tema_oscuro");
inline const QString CLAVE_MENU_PLEGADO = QStringLiteral("menu_plegado");
// Vacío: el azul de fábrica.
inline const QString CLAVE_COLOR_SISTEMA = QStringLiteral("color_sistema");
inline const QString CLAVE_COLOR_ENCABEZADO = QStringLiteral("color_encabezado_tabla");
inline const QString COLOR_ENCABEZADO_POR_OMISION = QStringLiteral("gris");
inline const QString CLAVE_ESTILO_ZEBRA = QStringLiteral("estilo_zebra_tabla");
inline const QString ESTILO_ZEBRA_POR_OMISION = QStringLiteral("gris");
inline const QString CLAVE_FUENTE = QStringLiteral("fuente_sistema");
inline const QString FUENTE_POR_OMISION = QStringLiteral("segoe");
inline const QString CLAVE_COLOR_CAJA = QStringLiteral("color_ventas_fondo");

// ----- Ventana principal y caja -----
inline const QString CLAVE_ATAJOS = QStringLiteral("atajos_teclado");
inline const QString CLAVE_MONTO_CAJA_INICIAL = QStringLiteral("monto_caja_inicial");

// ----- Salida de reportes -----
// La cuenta SMTP en JSON; su `contrasena` va protegida.
inline const QString CLAVE_CONFIG_CORREO = QStringLiteral("config_correo");
// Se guarda solo tras un envío que salió bien.
inline const QString CLAVE_ULTIMO_CORREO_DESTINATARIO = QStringLiteral("ultimo_correo_destinatario");
// Tal como se tecleó (sin los blancos de alrededor), no reducido a dígitos.
inline const QString CLAVE_ULTIMO_WHATSAPP_NUMERO = QStringLiteral("ultimo_whatsapp_numero");

// ----- Almacén -----
inline const QString CLAVE_PERMISOS_CAJERO = QStringLiteral("permisos_cajero");
inline const QString CLAVE_CATEGORIAS_PROPIAS = QStringLiteral("categorias_producto_propias");
inline const QString CLAVE_SERVICIO_BASE_CREADO = QStringLiteral("servicio_base_creado");
inline const QString CLAVE_TICKET_CONFIG = QStringLiteral("ticket_config");
inline const QString CLAVE_NOTAS_PERSONALIZADAS = QStringLiteral("notas_personalizadas");
inline const QString CLAVE_ULTIMO_AVISO_RESPALDO = QStringLiteral("ultimo_aviso_respaldo_externo");
inline const QString CLAVE_SITIO_FABRICANTE = QStringLiteral("sitio_fabricante");
// Cómo contactar al fabricante (diálogo de contacto); vacíos de fábrica: entonces no hay nada que abrir.
inline const QString CLAVE_CORREO_FABRICANTE = QStringLiteral("correo_fabricante");
inline const QString CLAVE_FACEBOOK_FABRICANTE = QStringLiteral("facebook_fabricante");

// ----- Enlace con el teléfono -----
// La clave de vinculación, siempre protegida (una guardada en claro por una versión vieja se lee igual).
inline const QString CLAVE_VINCULACION_MOVIL = QStringLiteral("clave_vinculacion_movil");
inline const QString CLAVE_VINCULACIONES_MOVIL = QStringLiteral("vinculaciones_movil");

// ----- Báscula (solo su diálogo de ajustes las escribe) -----
inline const QString CLAVE_BASCULA_ACTIVA = QStringLiteral("bascula_activa");
inline const QString CLAVE_BASCULA_PUERTO = QStringLiteral("bascula_puerto");
inline const QString CLAVE_BASCULA_BAUDIOS = QStringLiteral("bascula_baudios");
inline const QString BASCULA_BAUDIOS_POR_OMISION = QStringLiteral("9600");
inline const QString CLAVE_BASCULA_POR_PREGUNTA = QStringLiteral("bascula_por_pregunta");
inline const QString CLAVE_BASCULA_COMANDO = QStringLiteral("bascula_comando");
inline const QString BASCULA_COMANDO_POR_OMISION = QStringLiteral("P");
inline const QString CLAVE_BASCULA_CAPACIDAD_KG = QStringLiteral("bascula_capacidad_kg");
inline const QString BASCULA_CAPACIDAD_KG_POR_OMISION = QStringLiteral("150");
inline const QString CLAVE_BASCULA_PASO_KG = QStringLiteral("bascula_paso_kg");
inline const QString BASCULA_PASO_KG_POR_OMISION = QStringLiteral("1");
inline const QString CLAVE_BASCULA_REDONDEO_ARRIBA = QStringLiteral("bascula_redondeo_arriba");

// ----- Terminales de cobro -----
// Direcciones base de los proveedores; solo https:// (o http:// a esta máquina, para pruebas).
inline const QString CLAVE_URL_BASE_MERCADOPAGO = QStringLiteral("url_base_mercadopago");
inline const QString URL_BASE_MERCADOPAGO_POR_OMISION = QStringLiteral("https://api.mercadopago.com");
// Incluye la versión de la API.
inline const QString CLAVE_URL_BASE_STRIPE = QStringLiteral("url_base_stripe");
inline const QString URL_BASE_STRIPE_POR_OMISION = QStringLiteral("https://api.stripe.com/v1");
// Los ajustes de la terminal, un objeto JSON con el token y la clave protegidos.
inline const QString CLAVE_CONFIG_TERMINAL = QStringLiteral("config_terminal");

// ----- Facturación (CFDI) -----
// Los ajustes de la cuenta del PAC, un objeto JSON con la contraseña protegida.
inline const QString CLAVE_CONFIG_FACTURACION = QStringLiteral("config_facturacion");
// Direcciones base de la API del PAC, de pruebas y de producción; solo https:// (o http:// a esta
// máquina, para pruebas).
inline const QString CLAVE_URL_FACTURAMA_SANDBOX = QStringLiteral("url_base_facturama_sandbox");
inline const QString URL_FACTURAMA_SANDBOX_POR_OMISION = QStringLiteral("https://apisandbox.facturama.mx");
inline const QString CLAVE_URL_FACTURAMA_PRODUCCION = QStringLiteral("url_base_facturama");
inline const QString URL_FACTURAMA_PRODUCCION_POR_OMISION = QStringLiteral("https://api.facturama.mx");
// El sitio de pruebas del PAC, donde se abre una cuenta gratis.
inline const QString CLAVE_SITIO_FACTURAMA_SANDBOX = QStringLiteral("sitio_facturama_sandbox");
inline const QString SITIO_FACTURAMA_SANDBOX_POR_OMISION = QStringLiteral("https://dev.facturama.mx");

}  // namespace bruvela
