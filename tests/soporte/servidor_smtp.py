"""Un servidor SMTP de verdad (aiosmtpd) en 127.0.0.1 para las pruebas del correo.

Hace al arrancar una autoridad y un certificado del servidor firmado por ella (python3-cryptography),
escucha en un puerto libre y escribe ese puerto en la salida. Cada mensaje que recibe lo deja,
ya leído con el paquete email de Python, como JSON en la carpeta; cada orden que importa se anota en
eventos.txt antes de contestarla.
"""

import argparse
import asyncio
import datetime
import hashlib
import ipaddress
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult
from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID
import email
import email.policy


def nombre(texto):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, texto)])


def hacer_certificados(carpeta, nombres):
    ahora = datetime.datetime.utcnow()
    clave_ca = ec.generate_private_key(ec.SECP256R1())
    ca = (x509.CertificateBuilder().subject_name(nombre("Autoridad de prueba")).issuer_name(nombre("Autoridad de prueba"))
          .public_key(clave_ca.public_key()).serial_number(x509.random_serial_number())
          .not_valid_before(ahora - datetime.timedelta(minutes=5)).not_valid_after(ahora + datetime.timedelta(hours=1))
          .add_extension(x509.BasicConstraints(ca=True, path_length=0), critical=True)
          .add_extension(x509.KeyUsage(digital_signature=True, content_commitment=False, key_encipherment=False,
                                       data_encipherment=False, key_agreement=False, key_cert_sign=True,
                                       crl_sign=True, encipher_only=False, decipher_only=False), critical=True)
          .sign(clave_ca, hashes.SHA256()))
    alternos = []
    for n in nombres.split(","):
        tipo, valor = n.split(":", 1)
        alternos.append(x509.IPAddress(ipaddress.ip_address(valor)) if tipo == "IP" else x509.DNSName(valor))
    clave = ec.generate_private_key(ec.SECP256R1())
    cert = (x509.CertificateBuilder().subject_name(nombre("Servidor de prueba")).issuer_name(ca.subject)
            .public_key(clave.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(ahora - datetime.timedelta(minutes=5)).not_valid_after(ahora + datetime.timedelta(hours=1))
            .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
            .add_extension(x509.SubjectAlternativeName(alternos), critical=False)
            .add_extension(x509.ExtendedKeyUsage([x509.oid.ExtendedKeyUsageOID.SERVER_AUTH]), critical=False)
            .sign(clave_ca, hashes.SHA256()))
    pem = serialization.Encoding.PEM
    with open(os.path.join(carpeta, "ca.pem"), "wb") as f:
        f.write(ca.public_bytes(pem))
    with open(os.path.join(carpeta, "servidor.pem"), "wb") as f:
        f.write(cert.public_bytes(pem))
    with open(os.path.join(carpeta, "servidor.key"), "wb") as f:
        f.write(clave.private_bytes(pem, serialization.PrivateFormat.PKCS8, serialization.NoEncryption()))


class Manejador:
    def __init__(self, carpeta, sin_auth):
        self.carpeta = carpeta
        self.sin_auth = sin_auth
        self.cuenta = 0

    def anotar(self, linea):
        with open(os.path.join(self.carpeta, "eventos.txt"), "a", encoding="utf-8") as f:
            f.write(linea + "\n")

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        # Un servidor que no ofrece iniciar sesión ni siquiera lo anuncia.
        return [r for r in responses if not (self.sin_auth and r.startswith("250-AUTH"))]

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        self.anotar("MAIL " + address)
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        self.anotar("RCPT " + address)
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        crudo = envelope.original_content
        m = email.message_from_bytes(crudo, policy=email.policy.default)
        de = m["from"].addresses[0] if m["from"] else None
        cuerpo = m.get_body(preferencelist=("plain",))
        adjuntos = []
        for parte in m.iter_attachments():
            datos = parte.get_content()
            if isinstance(datos, str):
                datos = datos.encode("utf-8")
            adjuntos.append({"nombre": parte.get_filename(), "tipo": parte.get_content_type(),
                             "sha256": hashlib.sha256(datos).hexdigest(), "bytes": len(datos),
                             "cabeceras_crudas": ["%s: %s" % (k, v) for k, v in parte.raw_items()]})
        datos = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": session.ssl is not None,
            "usuario": session.auth_data.login.decode("utf-8") if session.authenticated else None,
            "asunto": str(m["subject"]) if m["subject"] is not None else None,
            "de_nombre": de.display_name if de else None,
            "de_direccion": de.addr_spec if de else None,
            "de_cabecera": str(m["from"]),
            "para": str(m["to"]),
            "fecha": m["date"] is not None,
            "message_id": str(m["message-id"]) if m["message-id"] else None,
            "texto": cuerpo.get_content() if cuerpo is not None else None,
            "partes": [p.get_content_type() for p in m.walk()],
            "adjuntos": adjuntos,
            "crudo_ascii": all(b < 128 for b in crudo),
            "cabeceras_crudas": [linea.decode("ascii", "replace") for linea in crudo.split(b"\r\n\r\n", 1)[0].split(b"\r\n")],
        }
        self.cuenta += 1
        ruta = os.path.join(self.carpeta, "mensaje_%d.json" % self.cuenta)
        with open(ruta + ".tmp", "w", encoding="utf-8") as f:
            json.dump(datos, f, ensure_ascii=False)
        os.replace(ruta + ".tmp", ruta)
        self.anotar("DATA")
        return "250 Mensaje recibido"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--carpeta", required=True)
    p.add_argument("--nombres", default="IP:127.0.0.1")
    p.add_argument("--sin-tls", action="store_true")
    p.add_argument("--sin-auth", action="store_true")
    p.add_argument("--auth-sin-tls", action="store_true")
    p.add_argument("--usuario", default="")
    p.add_argument("--contrasena", default="")
    a = p.parse_args()

    manejador = Manejador(a.carpeta, a.sin_auth)
    contexto = None
    if not a.sin_tls:
        hacer_certificados(a.carpeta, a.nombres)
        contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        contexto.load_cert_chain(os.path.join(a.carpeta, "servidor.pem"), os.path.join(a.carpeta, "servidor.key"))

    def autenticar(server, session, envelope, mecanismo, datos):
        bien = datos.login.decode("utf-8") == a.usuario and datos.password.decode("utf-8") == a.contrasena
        manejador.anotar("AUTH %s %s %s" % (mecanismo, "ok" if bien else "fallo", "tls" if session.ssl else "claro"))
        return AuthResult(success=bien, handled=False, auth_data=datos)

    def protocolo():
        opciones = dict(hostname="prueba.bruvela.local", tls_context=contexto, require_starttls=contexto is not None)
        if not a.sin_auth:
            opciones.update(authenticator=autenticar, auth_required=True, auth_require_tls=not a.auth_sin_tls)
        return SMTP(manejador, **opciones)

    lazo = asyncio.new_event_loop()
    servidor = lazo.run_until_complete(lazo.create_server(protocolo, host="127.0.0.1", port=0))
    print(servidor.sockets[0].getsockname()[1], flush=True)
    # Termina cuando quien lo arrancó cierra la entrada.
    lazo.add_reader(sys.stdin.fileno(), lambda: lazo.stop() if not os.read(sys.stdin.fileno(), 1024) else None)
    lazo.run_forever()


if __name__ == "__main__":
    main()
