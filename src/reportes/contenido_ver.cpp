/*
 * Holds the fixed Spanish wording of the View pages as tables in memory: a block about the maker,
 * a list of tips, a list of guidelines and the list of icon keys. A table is a static local inside
 * its function, so the first call builds it and later calls get a reference to the same object.
 * Nothing here draws: the page code takes a title, a text and an icon key, and looks the key up in
 * its own table of painters. Both card lists share one helper that turns UTF-8 literals into
 * cards.
 */
#include "reportes/contenido_ver.h"

namespace bruvela {

namespace {
// Builds a Tarjeta by position, in the field order titulo, icono, texto. The three arguments share
// one type, so swapping two of them still compiles and shows up only on the page, for instance as
// an icon key printed as the title. fromUtf8 matters because the texts hold accents, «» and …,
// which take two or three bytes in UTF-8; read as Latin-1, the ó of código would come out as two
// wrong letters. The conversion copies the characters, so the card doesn't depend on the literal
// afterwards.
Tarjeta t(const char* titulo, const char* icono, const char* texto) {
  return {QString::fromUtf8(titulo), QString::fromUtf8(icono), QString::fromUtf8(texto)};
}
}  // namespace

// Returns the block about the maker, which generar_nosotros_imagen reads field by field. marca and
// subtitulo_marca are painted only when that page has no logo image to show; the paragraphs, the
// mission and the closing line are painted in both cases. marca has no hyphen, so the wordmark
// painter, which changes colour at the first hyphen, gives the word a single colour; a hyphen
// added here would split it.
const TextosNosotros& NOSOTROS() {
  // The values follow the field order of TextosNosotros, and neighbouring QString fields can be
  // swapped without a compile error. The inner braces make one QStringList with two entries, that
  // is two paragraphs, which the page wraps separately with 14 pixels after each. Adjacent
  // literals with no comma between them join into one string, so the space at the end of a piece
  // is what keeps two words apart. QStringLiteral stores the text as UTF-16 at compile time, so
  // nothing is decoded here at run time.
  static const TextosNosotros n{
      QStringLiteral("Quorvex"),
      QStringLiteral("Creadores de software"),
      {QStringLiteral(
           "En Quorvex hacemos software para negocios, construido junto con agentes de inteligencia artificial. "
           "Este sistema es uno de una serie pensada para resolver de raíz las necesidades de los negocios de hoy "
           "en Latinoamérica: rápido, confiable y fácil de usar, para que el día a día del mostrador fluya sin "
           "complicaciones."),
       QStringLiteral("Antes de llegar a tus manos, cada uno de nuestros sistemas se prueba, se corrige y se cuida con "
                      "ingeniería detallada, para que funcione bien desde el primer día y siga funcionando bien con el "
                      "tiempo.")},
      QStringLiteral("Nuestra misión"),
      QStringLiteral("Superarnos con cada sistema, con cada versión, con cada mejora y con cada detalle, para que "
                     "el siguiente paso siempre sea mejor que el anterior."),
      QStringLiteral("Creemos que nuestro sistema es el mejor en lo que hace, y trabajamos todos los días para "
                     "que siga siéndolo."),
  };
  // The reference stays valid until statics are destroyed at program exit, so callers can keep it.
  // Two threads that make the first call at once still build the object a single time, because C++
  // guards the initialisation of static locals.
  return n;
}

// Returns the tips in the order written, which is the order a caller gets by index. A card doesn't
// store its position: generar_consejo_imagen receives the number and the total as separate
// arguments, so inserting or moving a card renumbers the ones after it for a caller that counts by
// index. With the 32 cards here, such a caller shows the one about the sample database, at index
// 9, as 10 de 32. Take the total from size() so that it follows the list.
const std::vector<Tarjeta>& CONSEJOS_SISTEMA() {
  // The second argument must match a key of ICONOS_CONSEJOS() letter by letter. A misspelt key
  // raises no error: dibujar_icono falls back to the warning triangle, the same picture that
  // "alertas" gives, so the slip is easy to overlook; icono_conocido tells the two cases apart.
  // Keys may repeat, as "caja" and "ventas" do. The menu routes quoted in the texts are plain
  // words with no link to the menus, so a renamed menu entry needs its text changed by hand.
  static const std::vector<Tarjeta> c{
      t("Busca productos sin tocar el mouse", "ventas",
        "Al abrir la Caja, el campo de búsqueda ya tiene el cursor: escanea el código de barras o escribe el "
        "nombre y presiona Enter, sin hacer clic antes. Después de cada producto el cursor vuelve solo a ese "
        "campo, listo para el siguiente escaneo."),
      t("Deja una venta a medias y retómala después", "espera",
        "En la Caja, «Venta en espera» guarda el carrito sin perderlo y deja la caja libre para el siguiente "
        "cliente. Pueden esperar varias ventas: «En espera» retoma la más antigua, y si tienes un carrito a "
        "medias, ese pasa a esperar en su lugar."),
      t("Personaliza tus atajos de teclado", "atajos",
        "En Configuración > Implementación > Atajos de teclado… asigna a las teclas F1 a F12 las pantallas que "
        "más usas; funcionan desde cualquier parte de la ventana principal. Una pantalla puede tener varias "
        "teclas, y de fábrica ninguna viene asignada."),
      t("Revisa las alertas de inventario seguido", "alertas",
        "En Reportes / Balance, el cuadro «Alertas de inventario» lista los productos que llegaron a su stock "
        "mínimo, del que menos tiene al que más. Revisarlo seguido te avisa a tiempo de lo que hay que comprar, "
        "antes de que se acabe en pleno día."),
      t("Abre y cierra el turno de caja siempre", "caja",
        "Abre el turno con el efectivo que hay en el cajón y, al terminar, haz el corte contando lo que quedó: "
        "así el sistema compara el efectivo esperado con el contado y te dice si falta. Cada quien trabaja en su "
        "propio turno, nunca en el de otra persona."),
      t("Haz respaldos de la base de datos seguido", "respaldo",
        "El sistema guarda respaldos automáticos en su carpeta respaldos, pero viven en esta misma computadora. "
        "Con Configuración > BD > Exportar BD… saca una copia completa de la base de datos y guárdala fuera, en "
        "una memoria USB o en la nube."),
      t("Ajusta qué puede hacer cada cajero", "permisos",
        "En Configuración > Implementación > Permisos de Cajero… decides qué puede hacer quien no es "
        "administrador: agregar o eliminar productos, editar precios, ver reportes, manejar promociones y "
        "eliminar clientes. El sistema no le deja hacer lo que no tiene permitido."),
      t("El sistema se ve como tú quieras", "estilo",
        "En Configuración > Visualización eliges el tema oscuro y el color del sistema; en «Apariencia (tablas, "
        "letra, Caja)…», el color de los encabezados de las tablas, el rayado de sus renglones, la letra y el "
        "color de la Caja. Los cambios se ven al momento."),
      t("Configura el ticket antes de imprimir", "impresion",
        "En Configuración > Implementación > Ticket… eliges qué lleva el ticket (logo, letra, los renglones "
        "fijos del negocio y el ancho del papel) y ves cómo queda antes de imprimir. En Impresoras… das de alta "
        "la impresora y marcas cuál es la predeterminada."),
      t("Practica con la BD de ejemplo, sin riesgo", "ejemplo",
        "La primera vez, el sistema trae productos, proveedores y clientes de ejemplo para que practiques ventas, "
        "compras y órdenes sin miedo. Cuando estés listo, Configuración > BD > Eliminar BD-Ejemplo… quita solo "
        "lo que sigue siendo de ejemplo; lo que capturaste o editaste se queda."),
      t("Envía tus reportes por correo o WhatsApp", "correo",
        "La vista previa de cada reporte trae «Enviar por correo» y «WhatsApp». La cuenta de correo se "
        "configura una sola vez en Configuración > Mi Sistema > Correo…; con WhatsApp, el sistema guarda el PDF "
        "y abre el chat con el mensaje listo para que adjuntes el archivo."),
      t("Guarda el correo de la lavandería y ahórrate escribirlo cada vez", "correo",
        "En Configuración > Mi Sistema > Información de la tienda… guarda el correo de la lavandería. Cuando "
        "mandes un reporte por correo aparecerá el botón «Usar el correo de la tienda», que llena el "
        "destinatario con un solo clic."),
      t("Optimiza y limpia tu sistema de vez en cuando", "destello",
        "Configuración > BD > Depurar Sistema… compacta la base de datos sin borrar ningún dato, vacía las "
        "carpetas de respaldos, tickets y reportes cuando ya guardaste lo que te sirve, y elimina la auditoría "
        "más antigua que los días que elijas."),
      t("Busca productos por nombre, no solo por código", "ventas",
        "En la Caja no hace falta el código de barras: escribe parte del nombre del producto y la lista de "
        "abajo muestra lo que coincide. Elige el que buscas, o presiona Enter para agregar el primero de la "
        "lista."),
      t("Elige un proveedor en Compras y ve sus productos al instante", "ejemplo",
        "En la página de Compras elige el proveedor y busca: la lista muestra solo los productos que le compras "
        "a él y cambia al instante si eliges otro. Captura cuántos llegaron y a qué costo, y registra la "
        "compra."),
      t("Revisa si tu equipo cumple los requisitos", "monitor",
        "En Ver > Compatibilidad con el sistema están los requisitos mínimos y los recomendados, y el sistema "
        "mide esta computadora (Windows, memoria, disco libre y pantalla) y le da un puntaje de 0 a 100 con un "
        "veredicto "
        "en palabras."),
      t("Cobra con tu terminal física sin salir del sistema", "caja",
        "Con una terminal configurada en Configuración > Mi Sistema > Terminal de cobro… (Mercado Pago Point o "
        "Stripe), al finalizar una venta con tarjeta aparece «Cobrar en terminal»: el cobro va al lector y "
        "el sistema te dice si se aprobó."),
      t("Cada servicio se cobra por kilo o por pieza", "ventas",
        "En la página de Servicios, la unidad de cada servicio decide qué se pregunta al cobrarlo: por kilo, el "
        "peso; por pieza, cuántas prendas. Revísala bien al darlo de alta: un servicio con la unidad equivocada "
        "cobra mal todos los días."),
      t("Pon el mínimo de kilos una vez y olvídate", "caja",
        "En cada servicio por kilo pon su mínimo de kilos: cuando se pesa o se teclea menos, el sistema cobra el "
        "mínimo sin que nadie tenga que acordarse. Con 0 no hay mínimo y se cobra lo que pesó."),
      t("Antes de cobrar, mira lo que se va a cobrar", "monitor",
        "Al agregar un servicio por kilo, antes de confirmarlo ves los kilos que se van a cobrar y el importe, y "
        "si se redondeó o se aplicó el mínimo del servicio. Así tú y el cliente saben de dónde sale la cuenta."),
      t("Conecta la báscula si tiene salida de datos", "estilo",
        "Solo se puede leer una báscula con puerto de datos RS-232 o USB, y se configura en Configuración > "
        "Implementación > Báscula… con su puerto y su velocidad. Si la tuya no tiene salida, no pasa nada: el "
        "peso se teclea a mano y se cobra con la misma regla."),
      t("Si la báscula manda algo raro, míralo en crudo", "alertas",
        "En Configuración > Implementación > Báscula…, «Probar la báscula» muestra en crudo cada renglón que "
        "manda el aparato. Con eso se resuelve rápido si el puerto, la velocidad o el modo están bien, sin "
        "adivinar."),
      t("Decide una sola vez cómo se redondea el peso", "permisos",
        "En Configuración > Implementación > Báscula… eliges de cuánto en cuánto se redondea el peso y si va al "
        "más cercano o siempre hacia arriba. La regla vale igual para el peso que lee la báscula y para el que "
        "se teclea a mano."),
      t("Las órdenes pasan por cuatro estados", "espera",
        "Cada orden de lavado pasa por Recibido, En proceso, Listo y Entregado. El botón «Órdenes de lavado» "
        "de la barra de arriba las lista todas con el color de su estado y lo que falta para la entrega; "
        "«Avanzar estado» la pasa al siguiente."),
      t("Lo que va a llegar tarde se pinta solo", "alertas",
        "En la lista de órdenes de lavado, lo que falta para la entrega se pinta solo: en rojo si ya venció o "
        "falta menos de una hora, en naranja si faltan menos de cuatro horas y en verde lo demás. Las órdenes "
        "entregadas no llevan color."),
      t("Apunta las instrucciones al recibir la ropa", "impresion",
        "Al recibir la ropa, escribe en las instrucciones lo que pidió el cliente: sin suavizante, planchado, "
        "una mancha que cuidar. Se guardan con la orden, salen impresas en el ticket que se lleva el cliente y "
        "se ven en la lista de órdenes."),
      t("Se puede recibir con anticipo y cobrar el resto después", "respaldo",
        "Al finalizar la venta como orden de lavado puedes recibir un anticipo; lo demás queda como saldo y se "
        "cobra después con «Registrar abono». Si al entregar todavía debe, el sistema te muestra el saldo y "
        "solo entrega si alguien lo confirma."),
      t("Bruvela Móvil: el inventario en el teléfono", "monitor",
        "El teléfono de quien atiende se vincula desde Administración > Bruvela Móvil, con el código QR. Con la "
        "app se ven las existencias, se da entrada a la mercancía que llega, se crean y corrigen productos y se "
        "registran clientes."),
      t("La app también cobra, y pesa con la misma regla", "caja",
        "La caja de la app cobra los servicios por kilo con el peso tecleado, con el mismo redondeo y mínimo "
        "que la computadora. Sus cobros entran al turno abierto a nombre de quien cobró, con recibo por "
        "WhatsApp; si no hay turno abierto, esperan en el teléfono."),
      t("Sin WiFi, el teléfono sigue trabajando", "espera",
        "Lejos del WiFi de la lavandería el teléfono sigue trabajando: lo que hagas queda pendiente y se aplica "
        "una sola vez cuando vuelve a conectarse. Cada operación lleva su propio identificador, así que nunca se "
        "registra dos veces."),
      t("Las órdenes de lavado, también en el teléfono", "alertas",
        "La app lista las órdenes de lavado por fecha de entrega, con su estado y su saldo; recibe órdenes con "
        "anticipo, cobra abonos y avanza estados. Una orden que todavía debe nunca se entrega desde el "
        "teléfono."),
      t("El teléfono se abre con PIN, y lo que viaja va cifrado", "respaldo",
        "La app pide un PIN para abrirse, y lo que viaja por el WiFi entre el teléfono y la computadora va "
        "cifrado con la clave de vinculación. Si desvinculas todos los teléfonos, el sistema crea una clave "
        "nueva y los anteriores ya no se conectan."),
  };
  // Bind the result to a const reference; a plain auto would copy the whole vector, although the
  // characters inside the QStrings would stay shared.
  return c;
}

// Returns the guidelines in the same shape as the tips, so both lists fit generar_consejo_imagen,
// where the category and label arguments can tell them apart. Several texts here are longer, and
// that needs no setting: the page wraps the text first and grows by 26 pixels for a row. The order
// builds up: what the program can't vouch for, what a CFDI is, what the owner must arrange first,
// what the program does after that, and last the two payment terminals.
const std::vector<Tarjeta>& LINEAMIENTOS_SISTEMA() {
  // Six cards share three icon keys: permisos twice, caja three times and destello once. Prefixes
  // quoted in the texts, such as TEST- and sk_test_, help the reader recognise a kind of key;
  // these tables don't test for them.
  static const std::vector<Tarjeta> l{
      t("Mi recomendación honesta", "permisos",
        "Usa este sistema como el registro interno de tu negocio: tus ventas, tu inventario, tus cortes de caja "
        "y tus órdenes de lavado quedan guardados y en orden. Lo que el sistema no puede decirte es si tu "
        "negocio cumple por completo con sus obligaciones fiscales o con las de protección civil; eso lo tiene "
        "que revisar un contador o un asesor que conozca tu caso."),
      t("¿Qué es CFDI y por qué le aplica a tu negocio?", "caja",
        "El CFDI (Comprobante Fiscal Digital por Internet) es la factura electrónica oficial ante el SAT: un "
        "archivo XML sellado que ampara una venta para efectos de impuestos. Tus clientes, sobre todo las "
        "empresas y quienes deducen sus gastos, te lo pueden pedir por un servicio. Ojo: el ticket que imprime "
        "este sistema sirve a tu cliente y a tu control, pero no tiene validez fiscal."),
      t("Qué necesitas antes de poder implementarlo", "permisos",
        "Antes de facturar hay pasos que solo tú, como dueño, puedes dar: tramitar ante el SAT tu Certificado de "
        "Sello Digital (CSD) con tu e.firma; contratar un PAC, el proveedor autorizado que timbra cada factura; "
        "y capturar en Configuración > Mi Sistema > Información de la tienda… tu RFC, tu régimen fiscal y tu "
        "código postal."),
      t("Lo que el sistema sí puede hacer por ti", "destello",
        "Con tu CSD y tu contrato con el PAC, y sus datos en Configuración > Mi Sistema > Facturación (CFDI)…, "
        "el sistema arma el CFDI de cada venta, lo manda a timbrar, guarda su PDF y su XML en la carpeta "
        "facturas y te ofrece el botón «Generar factura» en la página de Tickets. Tú solo capturas los datos "
        "fiscales de tu cliente."),
      t("Cómo conseguir tu Access Token real de Mercado Pago", "caja",
        "Si al probar la conexión en Configuración > Mi Sistema > Terminal de cobro… sale un error de "
        "autorización, el Access Token que capturaste no es válido. Para conseguir el real, entra con tu cuenta "
        "al sitio de desarrolladores de Mercado Pago, crea una aplicación (o abre la que ya tienes) y copia el "
        "Access Token de sus credenciales. Los de prueba empiezan con TEST-; los de producción, que cobran de "
        "verdad, con APP_USR-. Pégalo en los ajustes de la terminal y vuelve a probar la conexión."),
      t("Stripe Terminal: solo funciona con ciertos lectores", "caja",
        "Stripe Terminal solo funciona aquí con lectores de integración desde el servidor: BBPOS WisePOS E, "
        "Stripe Reader S700/S710 y los lectores inteligentes de Verifone. Un lector Bluetooth sencillo no sirve, "
        "porque necesita el SDK móvil de Stripe. La clave secreta sale del panel de Stripe; una de prueba "
        "(empieza con sk_test_) no cobra dinero real. Crea una ubicación y registra en ella tu lector; para "
        "practicar, registra un lector simulado con el código simulated-wpe."),
  };
  return l;
}

// Lists the keys a card may carry. The lookup table in the page code is separate, and the two are
// kept equal by hand: a new icon needs its painter, an entry in ICONOS() and its key here. A key
// added here alone would be listed as drawable but come out as the warning triangle, and one added
// only to the map would draw well but be missing from this list.
const QStringList& ICONOS_CONSEJOS() {
  // The order follows the first use of a key in CONSEJOS_SISTEMA(): ventas comes with the first
  // card, espera with the second, and monitor last, with the sixteenth. Drawing doesn't depend on
  // it, since icons are found by name and not by position.
  static const QStringList claves{QStringLiteral("ventas"),   QStringLiteral("espera"), QStringLiteral("atajos"),
                                  QStringLiteral("alertas"),  QStringLiteral("caja"),   QStringLiteral("respaldo"),
                                  QStringLiteral("permisos"), QStringLiteral("estilo"), QStringLiteral("impresion"),
                                  QStringLiteral("ejemplo"),  QStringLiteral("correo"), QStringLiteral("destello"),
                                  QStringLiteral("monitor")};
  return claves;
}

}  // namespace bruvela
