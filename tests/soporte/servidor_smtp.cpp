/*
 * Runs a Python SMTP server as a child process and exchanges data with it in three ways:
 * command-line arguments carry the options in, the first line of its standard output brings back
 * the port, and a temporary folder holds the files it leaves. The constructor blocks until the
 * port arrives or startup fails, so a test should check listo() before connecting. The readers
 * reopen the files on each call and return what has been written up to then.
 */
#include "soporte/servidor_smtp.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

namespace bruvela::pruebas {

ServidorSmtp::ServidorSmtp() : ServidorSmtp(Opciones{}) {}

ServidorSmtp::ServidorSmtp(Opciones opciones) : opciones_(std::move(opciones)) {
  QStringList args{QStringLiteral(BRUVELA_RAIZ_FUENTES "/tests/soporte/servidor_smtp.py"),
                   QStringLiteral("--carpeta"),
                   carpeta_.path(),
                   QStringLiteral("--nombres"),
                   opciones_.nombres_certificado,
                   QStringLiteral("--usuario"),
                   opciones_.usuario,
                   QStringLiteral("--contrasena"),
                   opciones_.contrasena};
  if (!opciones_.starttls) args << QStringLiteral("--sin-tls");
  if (!opciones_.ofrece_auth) args << QStringLiteral("--sin-auth");
  if (opciones_.auth_sin_tls) args << QStringLiteral("--auth-sin-tls");
  proceso_ = std::make_unique<QProcess>();
  proceso_->setProcessChannelMode(QProcess::SeparateChannels);
  // El de Debian: trae python3-aiosmtpd y python3-cryptography.
  proceso_->start(QStringLiteral("/usr/bin/python3"), args);
  if (!proceso_->waitForStarted(30000)) {
    ADD_FAILURE() << "no arrancó /usr/bin/python3";
    return;
  }
  // El servidor escribe su puerto cuando ya escucha.
  const QDeadlineTimer limite(60000);
  // canReadLine goes first because the line may already be buffered, even if the child has since
  // exited. Each wait gets only what is left of the 60 seconds.
  while (!proceso_->canReadLine() && proceso_->state() == QProcess::Running && !limite.hasExpired())
    proceso_->waitForReadyRead(static_cast<int>(limite.remainingTime()));
  const QByteArray linea = proceso_->readLine().trimmed();
  // toInt gives 0 for an empty or non-numeric line, so a timeout and an early exit both end in the
  // failure below.
  puerto_ = linea.toInt();
  if (puerto_ <= 0) ADD_FAILURE() << "el servidor SMTP no arrancó: " << proceso_->readAllStandardError().toStdString();
}

ServidorSmtp::~ServidorSmtp() {
  if (!proceso_ || proceso_->state() == QProcess::NotRunning) return;
  proceso_->closeWriteChannel();
  // The wait after kill lets the process end before the members are destroyed, the temporary
  // folder last.
  if (!proceso_->waitForFinished(10000)) {
    proceso_->kill();
    proceso_->waitForFinished(10000);
  }
}

QString ServidorSmtp::archivo_ca() const { return QDir(carpeta_.path()).filePath(QStringLiteral("ca.pem")); }

std::vector<Json> ServidorSmtp::mensajes() const {
  std::vector<Json> lista;
  // Numbering starts at 1 and the first missing number ends the list.
  for (int i = 1;; ++i) {
    QFile f(QDir(carpeta_.path()).filePath(QStringLiteral("mensaje_%1.json").arg(i)));
    if (!f.open(QIODevice::ReadOnly)) break;
    lista.push_back(Json::parse(f.readAll().toStdString()));
  }
  return lista;
}

QStringList ServidorSmtp::eventos() const {
  QFile f(QDir(carpeta_.path()).filePath(QStringLiteral("eventos.txt")));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

Json ServidorSmtp::cuenta(const QString& host) const {
  Json c = Json::object();
  c["host"] = host.toStdString();
  c["puerto"] = puerto_;
  c["usuario"] = opciones_.usuario.toStdString();
  c["remitente"] = "Lavandería Bruvela";
  c["contrasena"] = opciones_.contrasena.toStdString();
  c["usar_tls"] = opciones_.starttls;
  return c;
}

}  // namespace bruvela::pruebas
