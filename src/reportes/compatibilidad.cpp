/*
 * Scores the computer out of 100 and draws a page with the requirements and, if there is a
 * diagnosis, its result. The score adds up four parts: system 35, memory 25, disk 15 and screen
 * 25. diagnostico_equipo() gathers the facts, calificar_equipo() turns them into points and a
 * verdict, and generar_compatibilidad_imagen() only draws what it receives. The drawing first
 * measures all the text to learn the height and then paints from top to bottom in the same order,
 * so both halves have to change together.
 */
#include "reportes/compatibilidad.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "nucleo/rutas.h"
#include "reportes/paleta.h"

namespace bruvela {

namespace {

// These three strings also act as keys: fondo_por_color() compares against them to pick the
// matching background.
const QString VERDE = QStringLiteral("#2e7d32");
const QString AMBAR = QStringLiteral("#f59e0b");
const QString ROJO = QStringLiteral("#c62828");

// Fixed notation with one decimal, for display only. The points are decided with the unrounded
// value.
QString un_decimal(double x) { return QString::number(x, 'f', 1); }

// An undetected build gets the same 20 points as Windows 10, so a failed reading neither rewards
// nor sinks the equipment.
ParteDiagnostico parte_sistema(const std::optional<int>& build) {
  if (!build) return {QStringLiteral("Sistema operativo"), NO_SE_PUDO_DETECTAR, 20, 35};
  // Si el programa corre, el sistema cumple el mínimo: esta parte solo distingue el mínimo del recomendado.
  if (*build >= 22000)
    return {QStringLiteral("Sistema operativo"), QStringLiteral("Windows 11 (build %1), 64 bits").arg(*build), 35, 35};
  return {QStringLiteral("Sistema operativo"), QStringLiteral("Windows 10 (build %1), 64 bits").arg(*build), 20, 35};
}

ParteDiagnostico parte_memoria(const std::optional<double>& gb) {
  if (!gb) return {QStringLiteral("Memoria RAM"), NO_SE_PUDO_DETECTAR, 15, 25};
  // The steps are the published requirements: 8 GB recommended, 4 GB minimum. So 16 GB gives 25, 6
  // GB gives 15 and 2 GB gives 0. An unknown amount counts as the minimum.
  const int puntos = *gb >= 8.0 ? 25 : (*gb >= 4.0 ? 15 : 0);
  return {QStringLiteral("Memoria RAM"), QStringLiteral("%1 GB").arg(un_decimal(*gb)), puntos, 25};
}

ParteDiagnostico parte_disco(const std::optional<double>& gb) {
  if (!gb) return {QStringLiteral("Espacio en disco libre"), NO_SE_PUDO_DETECTAR, 8, 15};
  // The limits are in GB: 1.0 is the recommended space and 0.2 is the 200 MB minimum. With 0.5 GB
  // free the part gets 8 of 15.
  const int puntos = *gb >= 1.0 ? 15 : (*gb >= 0.2 ? 8 : 0);
  return {QStringLiteral("Espacio en disco libre"), QStringLiteral("%1 GB libres").arg(un_decimal(*gb)), puntos, 15};
}

ParteDiagnostico parte_pantalla(const MedidasPantalla& p) {
  int puntos = 0;
  // Both sides have to reach the limit. A 1920x1080 screen gets 20, a 1600x900 one gets 12, and a
  // 1280x1024 one gets 0 because of its width, despite its height.
  if (p.ancho >= 1920 && p.alto >= 1080)
    puntos = 20;
  else if (p.ancho >= 1366 && p.alto >= 768)
    puntos = 12;
  // The scale is worth 5 points on its own, whatever the resolution: 1920x1080 at 100% reaches the
  // maximum of 25 and at 125% stays at 20.
  if (p.escala == 100) puntos += 5;
  return {QStringLiteral("Pantalla"),
          QStringLiteral("%1 x %2 px, escala de Windows al %3%").arg(p.ancho).arg(p.alto).arg(p.escala), puntos, 25};
}

}  // namespace

MedidasPantalla medidas_de_pantalla() {
  // Screens can be queried only with a graphical application. With a plain QCoreApplication, with
  // none, or with no screen connected, the default measurements are returned.
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  QScreen* pantalla = app ? QGuiApplication::primaryScreen() : nullptr;
  if (!pantalla) return {};
  const QRect g = pantalla->geometry();
  const double dpr = pantalla->devicePixelRatio();
  // Qt gives the geometry in logical pixels, so it is multiplied by the ratio to recover the
  // physical ones. A logical 1536x864 at a ratio of 1.25 becomes 1920x1080 with a scale of 125.
  return {static_cast<int>(std::lround(g.width() * dpr)), static_cast<int>(std::lround(g.height() * dpr)),
          static_cast<int>(std::lround(dpr * 100))};
}

// The limits are checked from highest to lowest and each one is inclusive. Windows 10 with
// everything else at its maximum adds 20 + 25 + 15 + 25 = 85, which falls in the second band.
QString veredicto_de(int puntaje) {
  if (puntaje >= 90) return QStringLiteral("Excelente: este equipo supera los requisitos recomendados.");
  if (puntaje >= 75) return QStringLiteral("Bueno: este equipo cumple los requisitos recomendados.");
  if (puntaje >= 50) return QStringLiteral("Aceptable: cumple los mínimos, pero no todos los recomendados.");
  if (puntaje >= 25)
    return QStringLiteral("Limitado: no cumple varios requisitos mínimos; el programa puede ir lento o verse mal.");
  return QStringLiteral("Este equipo no cumple los requisitos mínimos.");
}

// Green requires the full score, and a maximum of zero or less also counts as complete. Anything
// partial is amber: 20 of 35 is amber, and so is a total of 95 out of 100 even though its verdict
// is the best one.
QString color_por_puntaje(int puntos, int maximo) {
  if (maximo <= 0 || puntos >= maximo) return VERDE;
  if (puntos <= 0) return ROJO;
  return AMBAR;
}

QString fondo_por_color(const QString& color_barra) {
  if (color_barra == VERDE) return QStringLiteral("#f0fdf4");
  if (color_barra == AMBAR) return QStringLiteral("#fffbeb");
  if (color_barra == ROJO) return QStringLiteral("#fef2f2");
  // A color outside the three known ones gets a plain white background.
  return QStringLiteral("#ffffff");
}

// Works only with its arguments and measures nothing, so the same facts give the same result. The
// order of the parts is the order in which the page lists them.
Diagnostico calificar_equipo(const plataforma::HechosEquipo& hechos, const MedidasPantalla& pantalla) {
  Diagnostico d;
  d.partes = {parte_sistema(hechos.build_windows), parte_memoria(hechos.memoria_gb), parte_disco(hechos.disco_libre_gb),
              parte_pantalla(pantalla)};
  for (const ParteDiagnostico& p : d.partes) d.puntaje += p.puntos;
  d.veredicto = veredicto_de(d.puntaje);
  return d;
}

Diagnostico diagnostico_equipo(std::optional<int> ancho, std::optional<int> alto, std::optional<int> escala,
                               const std::optional<plataforma::HechosEquipo>& hechos) {
  const MedidasPantalla pantalla =
      (ancho && alto && escala) ? MedidasPantalla{*ancho, *alto, *escala} : medidas_de_pantalla();
  // Free space is looked up for the program's base folder. Facts passed by the caller replace the
  // whole reading of the machine.
  return calificar_equipo(hechos ? *hechos : plataforma::hechos_del_equipo(rutas::BASE_DIR()), pantalla);
}

QString introduccion_compatibilidad() {
  return QStringLiteral(
      "El programa ya trae consigo todo lo que necesita para funcionar: su motor, la interfaz gráfica y las "
      "demás bibliotecas van incluidos, así que no hay que instalar nada aparte. Abajo están los requisitos "
      "mínimos y los recomendados, y cómo sale esta computadora al medirla.");
}

// Built on the first call and kept until the program ends, so the returned reference remains
// valid. The figures for memory, disk and screen repeat the limits of the parte_ functions above;
// changing one side alone would make the page contradict its own score.
const QStringList& REQUISITOS_MINIMOS() {
  static const QStringList r{
      QStringLiteral("Sistema operativo: Windows 10 de 64 bits. El motor con el que está hecho el programa ya no "
                     "funciona en Windows 8.1 ni en versiones anteriores."),
      QStringLiteral("Procesador: cualquier procesador x64 de los últimos 10 años aproximadamente."),
      QStringLiteral("Memoria RAM: 4 GB."),
      QStringLiteral("Espacio en disco: 200 MB libres (instalación, base de datos y primeros respaldos)."),
      QStringLiteral("Pantalla: resolución 1366 x 768."),
      QStringLiteral("Impresora: no es obligatoria — sin ninguna configurada, el sistema funciona igual, solo no "
                     "podrá imprimir tickets."),
      QStringLiteral("Conexión a internet: no es obligatoria para el uso diario (ventas, inventario, clientes, "
                     "reportes, etc.), pero si usas cobro con terminal física (Mercado Pago Point / Stripe) o "
                     "facturación electrónica, se necesita internet para esas funciones en particular."),
      QStringLiteral("Permisos: ninguno especial; no se necesita ser administrador de Windows para instalarlo ni "
                     "para usarlo."),
  };
  return r;
}

const QStringList& REQUISITOS_RECOMENDADOS() {
  static const QStringList r{
      QStringLiteral("Sistema operativo: Windows 11 de 64 bits."),
      QStringLiteral("Procesador: cualquier x64 reciente (de gama i3 / Ryzen 3 en adelante sobra)."),
      QStringLiteral("Memoria RAM: 8 GB."),
      QStringLiteral("Espacio en disco: 1 GB libre, para que los respaldos y reportes exportados no se queden sin "
                     "espacio con el tiempo."),
      QStringLiteral("Pantalla: 1920 x 1080, con el escalado de Windows al 100% (con escalados mayores el texto se "
                     "puede ver un poco borroso — una limitación normal de este tipo de programas de escritorio, "
                     "no un error del sistema)."),
      QStringLiteral("Impresora: térmica de tickets o una impresora normal, instalada y configurada desde Windows."),
      QStringLiteral("Antivirus: agregar una excepción para el programa — los .exe de un solo archivo como este a "
                     "veces los marca Windows Defender/SmartScreen como sospechosos la primera vez, aunque no lo "
                     "sean."),
  };
  return r;
}

QString texto_limitacion() {
  return QStringLiteral(
      "El sistema está pensado para una sola computadora a la vez: un candado interno impide que dos "
      "computadoras abran la misma base de datos al mismo tiempo, aunque esté en una carpeta compartida de la "
      "red. Para varias cajas trabajando a la vez haría falta otra edición del sistema, hecha para varias "
      "cajas, no esta versión.");
}

// Without a diagnosis the page ends after the limitation box, and its height shrinks accordingly.
// The width is 900 pixels unless the options give another.
QImage generar_compatibilidad_imagen(const QString& nombre_negocio, const std::optional<Diagnostico>& diagnostico,
                                     const OpcionesReporte& opciones) {
  using namespace reporte;
  const int ancho = opciones.ancho_px.value_or(900);
  const int margen = MARGEN_REPORTE;
  const double texto_ancho = ancho - 2 * margen;
  const QFont f_nombre = fuente(28, true), f_sub = fuente(15), f_seccion = fuente(16, true), f_texto = fuente(13);
  constexpr int LINEA = 20;

  // Medir antes de pedir el lienzo.
  const auto intro = partir_lineas(introduccion_compatibilidad(), f_texto, texto_ancho);
  // The boxes get 48 pixels less than the page text, to leave room for their inner margins.
  const auto limitacion = partir_lineas(texto_limitacion(), f_texto, texto_ancho - 48);
  // Each item takes 20 pixels per wrapped line plus 10 of separation: one that wraps into two
  // lines adds 50.
  auto alto_items = [&](const QStringList& items) {
    long long a = 0;
    for (const QString& i : items)
      a += LINEA * static_cast<long long>(partir_lineas(i, f_texto, texto_ancho - 18).size()) + 10;
    return a;
  };
  // The sum follows the drawing order: header, introduction, a 28-pixel heading before each list,
  // gaps of 16 and the limitation box. An element added below without its share here could run
  // past the bottom of the canvas.
  long long alto = 30 + 80 + 10 + (LINEA * static_cast<long long>(intro.size()) + 16) + 28 +
                   alto_items(REQUISITOS_MINIMOS()) + 16 + 28 + alto_items(REQUISITOS_RECOMENDADOS()) + 16 +
                   (42 + LINEA * static_cast<long long>(limitacion.size()) + 16);
  // The wrapped lines are kept from the measurement and painted as they are, so the text takes up
  // exactly the number of lines that were counted.
  std::vector<std::vector<QStringList>> lineas_partes;
  std::vector<QStringList> veredicto;
  if (diagnostico) {
    veredicto = partir_lineas(diagnostico->veredicto, f_texto, texto_ancho - 48);
    alto += 16 + 28 + (42 + LINEA * static_cast<long long>(veredicto.size()) + 16) + 16;
    for (const ParteDiagnostico& p : diagnostico->partes) {
      lineas_partes.push_back(
          partir_lineas(p.etiqueta + QStringLiteral(": ") + p.detectado, f_texto, texto_ancho - 26));
      // One entry per part, in the same order, because the drawing loop uses the same index for
      // both lists. A part that fits on one line adds 26 pixels.
      alto += LINEA * static_cast<long long>(lineas_partes.back().size()) + 6;
    }
  }
  // Bottom margin, added whether or not there is a diagnosis.
  alto += 30;

  Lienzo lienzo(ancho, alto, opciones.textos);
  const double centro = ancho / 2.0;
  const QColor primario(COLOR_PRIMARIO);
  lienzo.texto_centro(nombre_negocio, centro, 30, f_nombre, primario);
  lienzo.texto_centro(QStringLiteral("Compatibilidad con el sistema"), centro, 66, f_sub);
  lienzo.raya(margen, ancho - margen, 90);
  // From here on y carries the position: each drawing function returns where it finished and the
  // next block starts from there.
  double y =
      dibujar_lineas_justificadas(lienzo, intro, f_texto, margen, texto_ancho, 110, LINEA, QColor(0x55, 0x55, 0x55));

  y += 16;
  lienzo.texto(margen, y, QStringLiteral("Requisitos mínimos"), f_seccion, primario);
  y = dibujar_bullets_justificados(lienzo, REQUISITOS_MINIMOS(), f_texto, margen, ancho - margen, y + 28, LINEA);
  y += 16;
  lienzo.texto(margen, y, QStringLiteral("Requisitos recomendados"), f_seccion, QColor(VERDE));
  y = dibujar_bullets_justificados(lienzo, REQUISITOS_RECOMENDADOS(), f_texto, margen, ancho - margen, y + 28, LINEA);
  y += 16;
  y = dibujar_caja_destacada(lienzo, margen, ancho - margen, y, TITULO_LIMITACION, limitacion, f_seccion, f_texto,
                             QColor(AMBAR), QColor(QStringLiteral("#fffbeb")), LINEA);

  if (diagnostico) {
    y += 16;
    lienzo.texto(margen, y, QStringLiteral("Tu equipo"), f_seccion, primario);
    y += 28;
    // The bar and the background of the box come from the same color, so they always match.
    const QString barra = color_por_puntaje(diagnostico->puntaje, 100);
    y = dibujar_caja_destacada(lienzo, margen, ancho - margen, y,
                               QStringLiteral("Puntaje de compatibilidad: %1/100").arg(diagnostico->puntaje), veredicto,
                               f_seccion, f_texto, QColor(barra), QColor(fondo_por_color(barra)), LINEA);
    y += 16;
    QPainter& p = lienzo.pintor();
    for (std::size_t i = 0; i < diagnostico->partes.size(); ++i) {
      const ParteDiagnostico& parte = diagnostico->partes[i];
      // The painter is shared with the text functions, so the changes of pen, brush and smoothing
      // for the dot are undone before the text is drawn.
      p.save();
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(color_por_puntaje(parte.puntos, parte.maximo)));
      // The dot is 10 pixels wide and sits beside the first line; the text starts 22 pixels in,
      // clear of it.
      p.drawEllipse(QRectF(margen + 2, y + 6, 10, 10));
      p.restore();
      y = dibujar_lineas_justificadas(lienzo, lineas_partes[i], f_texto, margen + 22, texto_ancho - 22, y, LINEA);
      y += 6;
    }
  }
  return lienzo.terminar();
}

}  // namespace bruvela
