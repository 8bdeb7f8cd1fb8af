/*
 * Exercises message boxes, dialogs and input requests along two paths. With no Silenciar alive
 * they open real modal windows, and a timer set beforehand presses a key, closes the window or
 * deletes its parent. While one is alive, it answers from a queued script or with its fixed reply
 * and keeps a record of what was asked. Boxes from armar_caja are inspected without being shown.
 * The timer has to be set before the blocking call, because the modal event loop is what fires it.
 */
#include <gtest/gtest.h>

#include <gtest/gtest-spi.h>
#include "soporte/qt/impresion_qt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "qt_ui/kit/dialogos_qt.h"
#include "qt_ui/kit/estilos_qt.h"
#include "soporte/qt/arranque_qt.h"

using namespace bruvela;

namespace {

// One phrase in either text is enough, whatever its case: "perderá" and "SE PERDERÁN" both count.
// Opening a shift, saving, or two empty texts do not.
TEST(PreguntaQueDestruye, FrasesTituloYAcentos) {
  struct Caso {
    const char* titulo;
    const char* mensaje;
    bool destruye;
  };
  const Caso casos[] = {
      {"Eliminar", "¿Eliminar PARA SIEMPRE a '%s' (%s)?", true},
      {"Carrito", "¿Vaciar el carrito?", true},
      {"Aviso", "Todo lo capturado se perderá.", true},
      {"Aviso", "Los cambios SE PERDERÁN", true},
      {"Eliminar lista", "¿Seguro?", true},  // el título cuenta igual que el mensaje
      {"Mantenimiento", "Antes de borrar historial se hace una copia.", true},
      {"Orden", "¿Cancelar la orden #000012?", true},
      {"Aviso", "Esto es irreversible", true},
      {"Caja", "¿Abrir turno de caja con $%s?", false},
      {"Guardar", "¿Guardar los cambios?", false},
      {"", "", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mensaje);
    EXPECT_EQ(de_las_que_no_se_vuelve(QString::fromUtf8(c.titulo), QString::fromUtf8(c.mensaje)), c.destruye);
  }
}

QString hoja_del_boton(QMessageBox& caja, QMessageBox::StandardButton b) { return caja.button(b)->styleSheet(); }

TEST(CajaDeMensaje, ColoresDeLasRespuestasYBotonPorOmision) {
  // Colour follows the consequence and not the word: here "Sí" destroys, so it is red, "No" is
  // green, and the default is the harmless answer.
  auto destruye = armar_caja(TIPO_PREGUNTA, QStringLiteral("Eliminar"), QStringLiteral("¿Eliminar a Ana?"), nullptr,
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  EXPECT_TRUE(hoja_del_boton(*destruye, QMessageBox::Yes).contains(QStringLiteral("background: #c62828")));
  EXPECT_TRUE(hoja_del_boton(*destruye, QMessageBox::No).contains(QStringLiteral("background: #2e7d32")));
  EXPECT_EQ(destruye->defaultButton(), destruye->button(QMessageBox::No));
  EXPECT_EQ(destruye->button(QMessageBox::Yes)->text(), QStringLiteral("Sí"));
  EXPECT_EQ(destruye->icon(), QMessageBox::Question);

  // Same two answers with the colours swapped, since nothing is lost by saying yes.
  auto abre = armar_caja(TIPO_PREGUNTA, QStringLiteral("Caja"), QStringLiteral("¿Abrir turno de caja con $500.00?"),
                         nullptr, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
  EXPECT_TRUE(hoja_del_boton(*abre, QMessageBox::Yes).contains(QStringLiteral("background: #2e7d32")));
  EXPECT_TRUE(hoja_del_boton(*abre, QMessageBox::No).contains(QStringLiteral("background: #c62828")));
  EXPECT_EQ(abre->defaultButton(), abre->button(QMessageBox::Yes));

  // Las cajas de aviso conservan el estilo de botón de la hoja, aunque su texto "destruya".
  auto info = armar_caja(TIPO_INFO, QStringLiteral("Listo"), QStringLiteral("Se borró el respaldo viejo."), nullptr,
                         QMessageBox::Ok, QMessageBox::Ok);
  // An empty sheet on the button itself means that it inherits the look given by the box's sheet.
  EXPECT_TRUE(hoja_del_boton(*info, QMessageBox::Ok).isEmpty());
  EXPECT_EQ(info->button(QMessageBox::Ok)->text(), QStringLiteral("Aceptar"));

  auto reintentar = armar_caja(TIPO_AVISO, QStringLiteral("Terminal"), QStringLiteral("Sin respuesta"), nullptr,
                               QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Cancel);
  EXPECT_EQ(reintentar->button(QMessageBox::Retry)->text(), QStringLiteral("Reintentar"));
  EXPECT_EQ(reintentar->button(QMessageBox::Cancel)->text(), QStringLiteral("Cancelar"));
  EXPECT_EQ(reintentar->icon(), QMessageBox::Warning);
}

// Messages may carry names typed by people, so plain text format is required: tags must be shown
// as written and no image fetched.
TEST(CajaDeMensaje, TextoLlanoYHojaDelPadre) {
  const QString texto = QStringLiteral("Cliente <b>Ana</b> <img src='http://x/y.png'>");
  auto caja = armar_caja(TIPO_ERROR, QStringLiteral("Error"), texto, nullptr, QMessageBox::Ok, QMessageBox::Ok);
  EXPECT_EQ(caja->textFormat(), Qt::PlainText);
  EXPECT_EQ(caja->text(), texto);
  EXPECT_EQ(caja->styleSheet(), hoja(false));

  QWidget oscuro;
  oscuro.setStyleSheet(hoja(true));
  // The sheet is copied from the parent, which is how a box follows the theme of the window that
  // opens it.
  auto hija =
      armar_caja(TIPO_INFO, QStringLiteral("x"), QStringLiteral("y"), &oscuro, QMessageBox::Ok, QMessageBox::Ok);
  EXPECT_EQ(hija->styleSheet(), hoja(true));
  // Un padre sin hoja propia (aunque el tema oscuro esté puesto en otra ventana) da la clara.
  QWidget sin_hoja;
  auto clara =
      armar_caja(TIPO_INFO, QStringLiteral("x"), QStringLiteral("y"), &sin_hoja, QMessageBox::Ok, QMessageBox::Ok);
  EXPECT_EQ(clara->styleSheet(), hoja(false));
}

// Pulsa una tecla en la ventana modal en cuanto aparezca.
void al_abrir_pulsar(Qt::Key tecla) {
  // Fires inside the modal loop of the call that follows, 50 ms being the time given to the window
  // to appear. If no modal window is active by then, no key is sent and that call goes on waiting.
  QTimer::singleShot(50, [tecla] {
    if (QWidget* m = QApplication::activeModalWidget()) QTest::keyClick(m, tecla);
  });
}

TEST(CajaDeMensaje, EscapeEnUnaPreguntaEsNo) {
  al_abrir_pulsar(Qt::Key_Escape);
  // The last argument makes "Sí" the default, yet Escape must still answer no.
  EXPECT_FALSE(askyesno(QStringLiteral("Pregunta"), QStringLiteral("¿Seguir?"), nullptr, true));
  al_abrir_pulsar(Qt::Key_Return);  // con "Sí" por omisión, Intro contesta que sí
  EXPECT_TRUE(askyesno(QStringLiteral("Caja"), QStringLiteral("¿Abrir turno?"), nullptr, true));
  al_abrir_pulsar(Qt::Key_Return);
  // Without that argument the default is "No", so the same Intro key now gives false.
  EXPECT_FALSE(askyesno(QStringLiteral("Pregunta"), QStringLiteral("¿Seguir?")));
  al_abrir_pulsar(Qt::Key_Escape);
  EXPECT_FALSE(askretrycancel(QStringLiteral("Terminal"), QStringLiteral("¿Otra vez?")));
  al_abrir_pulsar(Qt::Key_Escape);
  showinfo(QStringLiteral("Listo"), QStringLiteral("Se guardó."));  // Esc simplemente la cierra
}

// Si la ventana madre se cierra mientras la caja espera, Qt borra la caja con ella.
TEST(CajaDeMensaje, LaVentanaMadreSeCierraMientrasEspera) {
  auto* madre = new QWidget;
  // The timer deletes the parent while askyesno is still waiting, so the test must not delete it
  // again. The box goes with its parent, and the call has to come back with "no" without touching
  // it.
  QTimer::singleShot(50, [madre] { delete madre; });
  EXPECT_FALSE(askyesno(QStringLiteral("Pregunta"), QStringLiteral("¿Seguir?"), madre));
  auto* otra = new QWidget;
  QTimer::singleShot(50, [otra] { delete otra; });
  // A request for a number in the same situation returns an empty optional, not the initial 30.
  EXPECT_FALSE(pedir_entero(otra, QStringLiteral("Días"), QStringLiteral("¿Cuántos?"), 30, 1, 365));
}

TEST(Pedidos, DialogoDeVerdadDeUnNumero) {
  QTimer::singleShot(50, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      EXPECT_EQ(d->windowTitle(), QStringLiteral("Días"));
      // Accepted without typing, so the initial value 30 comes back.
      d->accept();
    }
  });
  EXPECT_EQ(pedir_entero(nullptr, QStringLiteral("Días"), QStringLiteral("¿Cuántos?"), 30, 1, 365), 30);
}

TEST(Silencio, AnotaYContestaConGuion) {
  Silenciar s(false);
  // Just the questions take answers from the queue: showinfo uses none, askyesno takes true,
  // showwarning none, and askretrycancel takes false. The last askyesno finds the queue empty and
  // gets the false passed to the constructor.
  s.responder(true).responder(false);
  showinfo(QStringLiteral("Listo"), QStringLiteral("Se guardó."));
  EXPECT_TRUE(askyesno(QStringLiteral("Eliminar"), QStringLiteral("¿Eliminar?")));
  showwarning(QStringLiteral("Ojo"), QStringLiteral("Poco inventario"));
  EXPECT_FALSE(askretrycancel(QStringLiteral("Terminal"), QStringLiteral("¿Reintentar?")));
  showerror(QStringLiteral("Error"), QStringLiteral("No se pudo"));
  EXPECT_FALSE(askyesno(QStringLiteral("Otra"), QStringLiteral("¿Otra?")));  // sin guion: la respuesta fija
  // Records are kept in call order and scripted questions are noted too; askretrycancel is
  // recorded as a warning, not as a question.
  const std::vector<MensajeRegistrado> esperados{
      {TIPO_INFO, "Listo", "Se guardó."},     {TIPO_PREGUNTA, "Eliminar", "¿Eliminar?"},
      {TIPO_AVISO, "Ojo", "Poco inventario"}, {TIPO_AVISO, "Terminal", "¿Reintentar?"},
      {TIPO_ERROR, "Error", "No se pudo"},    {TIPO_PREGUNTA, "Otra", "¿Otra?"},
  };
  EXPECT_EQ(s.mensajes(), esperados);
  // Zero pending shows that the code asked as many questions as the script foresaw.
  EXPECT_EQ(s.guion_pendiente(), 0u);
}

TEST(Silencio, LosAmbitosSeAnidanYSeRestauran) {
  EXPECT_EQ(Silenciar::activo(), nullptr);
  {
    Silenciar afuera(true);
    {
      // The innermost object takes over until its scope ends; then the outer one answers again.
      Silenciar adentro(false);
      EXPECT_FALSE(askyesno(QStringLiteral("a"), QStringLiteral("b")));
      EXPECT_EQ(adentro.mensajes().size(), 1u);
    }
    EXPECT_TRUE(askyesno(QStringLiteral("c"), QStringLiteral("d")));
    // The question titled "a" was recorded by the inner object alone, so the outer one holds just
    // "c".
    ASSERT_EQ(afuera.mensajes().size(), 1u);
    EXPECT_EQ(afuera.mensajes()[0].titulo, QStringLiteral("c"));
  }
  EXPECT_EQ(Silenciar::activo(), nullptr);
}

TEST(Silencio, DialogosYPedidos) {
  QDialog d;
  d.setWindowTitle(QStringLiteral("Uno"));
  {
    Silenciar s;
    // Without a script or flags a dialog counts as rejected, and the call returns without waiting
    // for a person.
    EXPECT_EQ(ejecutar(d), QDialog::Rejected);
  }
  {
    Silenciar s(true, true);
    EXPECT_EQ(ejecutar(d), QDialog::Accepted);
    // The dialog's own result must agree with the returned value, for callers that read result()
    // afterwards.
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Sin guion, los diálogos de archivos, color y números vuelven sin elección.
    EXPECT_FALSE(elegir_archivo_para_abrir(nullptr, QStringLiteral("Abrir")));
    EXPECT_FALSE(elegir_color(nullptr, QStringLiteral("#ffb74d"), QStringLiteral("Color")));
    EXPECT_FALSE(pedir_entero(nullptr, QStringLiteral("Días"), QStringLiteral("¿Cuántos?"), 30, 1, 365));
    // Requests are noted by title even when they go unanswered; the dialog run above is not among
    // them.
    EXPECT_EQ(s.pedidos(), (QStringList{"Abrir", "Color", "Días"}));
  }
  Silenciar s;
  // Each call takes the next colour: the first comes back in lower case, "rojo" is not accepted as
  // a colour and gives none, and nullopt plays a cancelled dialog.
  s.elegir_color(QStringLiteral("#ABCDEF")).elegir_color(QStringLiteral("rojo")).elegir_color(std::nullopt);
  EXPECT_EQ(elegir_color(nullptr, QStringLiteral("#000000"), QStringLiteral("c")), QStringLiteral("#abcdef"));
  EXPECT_FALSE(elegir_color(nullptr, QStringLiteral("#000000"), QStringLiteral("c")));
  EXPECT_FALSE(elegir_color(nullptr, QStringLiteral("#000000"), QStringLiteral("c")));
  // Whole and decimal requests draw on the same numbers in order: 500 goes to the days, limited to
  // 365, and 2.5 to the kilos, within 0 to 100 and so unchanged.
  s.dar_numero(500).dar_numero(2.5).dar_texto(QStringLiteral("nota"));
  EXPECT_EQ(pedir_entero(nullptr, QStringLiteral("Días"), QString(), 30, 1, 365), 365);  // como el diálogo: al tope
  EXPECT_EQ(pedir_numero(nullptr, QStringLiteral("Kilos"), QString(), 0, 0, 100), 2.5);
  EXPECT_EQ(pedir_texto(nullptr, QStringLiteral("Nota"), QString()), QStringLiteral("nota"));
}

// Un diálogo cuyo botón pregunta y abre otro diálogo: el guion contesta todo en orden.
TEST(Silencio, DialogosAnidadosDesdeElGuion) {
  QDialog externo;
  externo.setWindowTitle(QStringLiteral("Externo"));
  auto* boton = new QPushButton(QStringLiteral("Borrar"), &externo);
  bool borrado = false;
  // Starts at -1, which is neither Rejected (0) nor Accepted (1).
  int interno_resultado = -1;
  QObject::connect(boton, &QPushButton::clicked, &externo, [&] {
    if (!askyesno(QStringLiteral("Borrar"), QStringLiteral("¿Borrar para siempre?"), &externo)) return;
    // Lives on the stack with externo as parent; it is destroyed when this handler returns, before
    // externo, so it is not deleted twice.
    QDialog interno(&externo);
    interno.setWindowTitle(QStringLiteral("Interno"));
    interno_resultado = ejecutar(interno);
    borrado = interno_resultado == QDialog::Accepted;
    if (borrado) externo.accept();
  });

  Silenciar s(false);
  // The function plays the person in front of the dialog. The click runs the handler at once, so
  // the queued "yes" and the second function are used up before mouseClick returns. By then
  // externo.accept() has set the result, which is read and handed back as the answer of ejecutar.
  s.con_dialogo([&](QDialog& d) {
     EXPECT_EQ(d.windowTitle(), QStringLiteral("Externo"));
     QTest::mouseClick(d.findChild<QPushButton*>(), Qt::LeftButton);
     return d.result();
   })
      .responder(true)
      .con_dialogo([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Interno"));
        return int(QDialog::Accepted);
      });
  EXPECT_EQ(ejecutar(externo), QDialog::Accepted);
  EXPECT_TRUE(borrado);
  // Dialogs are noted as they open, so the outer one comes first although it finishes last.
  EXPECT_EQ(s.dialogos(), (QStringList{"Externo", "Interno"}));
  ASSERT_EQ(s.mensajes().size(), 1u);
  EXPECT_EQ(s.mensajes()[0].tipo, TIPO_PREGUNTA);
  EXPECT_EQ(s.guion_pendiente(), 0u);
}

TEST(ColorDelSistema, DialogoDeVerdadDevuelveSieteCaracteres) {
  // Accepting without choosing returns the initial colour, here rewritten in lower case as # and
  // six digits, with no alpha.
  QTimer::singleShot(50, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->accept();
  });
  auto c = elegir_color(nullptr, QStringLiteral("#2E7D32"), QStringLiteral("Color del sistema"));
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, QStringLiteral("#2e7d32"));
  // Rejecting must give an empty optional and not the initial colour.
  QTimer::singleShot(50, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
  });
  EXPECT_FALSE(elegir_color(nullptr, QStringLiteral("#2e7d32"), QStringLiteral("Color del sistema")));
}

// Lo que la costura no atrapa se queda en un bucle modal: el vigilante lo reprueba y lo cierra.
TEST(Vigilante, RepruebaUnDialogoQueQuedaAbierto) {
  // Passes if the block yields exactly one non-fatal failure whose text contains "Olvidado", so
  // the watcher has to name the window's title. It is created before exec(), as its 200 ms must
  // run out inside that modal loop; nothing else here would end it.
  EXPECT_NONFATAL_FAILURE(
      {
        pruebas::VigilanteModal vigilante(200);
        QDialog d;
        d.setWindowTitle(QStringLiteral("Olvidado"));
        d.exec();
      },
      "Olvidado");
}

}  // namespace
