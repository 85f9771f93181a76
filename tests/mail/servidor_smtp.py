#!/usr/bin/python3
"""Local SMTP server of the e-mail tests (aiosmtpd on 127.0.0.1).

Each message received is written to the output folder as N.json: the
envelope, the raw headers, the decoded subject and sender, the mailboxes
of From, To, Cc and Reply-To as parsed, the MIME structure and the MIME
tree (every leaf: type, disposition, Content-ID, transfer encoding and the
decoded body in base64). Prints "PORTA <n>" once it accepts connections.

Options: --auth USER:PASS (login required), --tls CERT KEY (TLS from the
start), --starttls CERT KEY (offers STARTTLS), --recusar ADDRESS (RCPT 550).
"""
import argparse, base64, json, os, socket, ssl, sys, warnings  # noqa: E401
warnings.simplefilter("ignore")
import logging
logging.getLogger("mail.log").setLevel(logging.ERROR)
from email import policy
from email.parser import BytesParser
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

ap = argparse.ArgumentParser()
ap.add_argument("saida")
ap.add_argument("--auth")
ap.add_argument("--tls", nargs=2)
ap.add_argument("--starttls", nargs=2)
ap.add_argument("--recusar", action="append", default=[])
a = ap.parse_args()


class Handler:
    def __init__(self):
        self.n = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in a.recusar:
            return "550 5.1.1 Recipient refused"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.n += 1
        raw = envelope.original_content or envelope.content
        msg = BytesParser(policy=policy.default).parsebytes(raw)
        raw_headers = raw.split(b"\r\n\r\n", 1)[0].decode("ascii", "replace")
        partes = []
        for p in msg.walk():
            if p.is_multipart():
                partes.append({"tipo": p.get_content_type(), "multipart": True})
                continue
            corpo = p.get_payload(decode=True) or b""
            partes.append({
                "tipo": p.get_content_type(),
                "disposicao": p.get("Content-Disposition", ""),
                "contentId": p.get("Content-ID", ""),
                "codificacao": p.get("Content-Transfer-Encoding", ""),
                "arquivo": p.get_filename() or "",
                "corpo": base64.b64encode(corpo).decode(),
            })
        caixas = {}
        for nome in ("From", "To", "Cc", "Reply-To"):
            cabecalho = msg[nome]
            caixas[nome] = [[c.display_name, c.addr_spec] for c in cabecalho.addresses] if cabecalho else []
        dados = {
            "de": envelope.mail_from,
            "caixas": caixas,
            "estrutura": estrutura(msg),
            "para": envelope.rcpt_tos,
            "tls": session.ssl is not None or server.transport.get_extra_info("ssl_object") is not None,
            "autenticado": bool(session.authenticated),
            "cabecalhos": raw_headers,
            "assunto": str(msg["Subject"]),
            "from": str(msg["From"]),
            "replyTo": str(msg["Reply-To"]),
            "to": str(msg["To"]),
            "partes": partes,
        }
        nome = os.path.join(a.saida, "%03d.json" % self.n)
        with open(nome + ".tmp", "w") as f:
            json.dump(dados, f)
        os.rename(nome + ".tmp", nome)
        return "250 Message accepted"


def estrutura(p):
    """The MIME tree as text: multipart/mixed(multipart/alternative(text/plain,text/html),application/pdf)."""
    if not p.is_multipart():
        return p.get_content_type()
    return p.get_content_type() + "(" + ",".join(estrutura(f) for f in p.iter_parts()) + ")"


def autenticar(server, session, envelope, mechanism, auth_data):
    usuario, senha = a.auth.split(":", 1)
    ok = auth_data.login.decode() == usuario and auth_data.password.decode() == senha
    return AuthResult(success=ok)


def contexto(cert, key):
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(cert, key)
    return ctx


s = socket.socket()
s.bind(("127.0.0.1", 0))
porta = s.getsockname()[1]
s.close()
kw = {}
if a.auth:
    kw.update(authenticator=autenticar, auth_required=True, auth_require_tls=False)
if a.starttls:
    kw.update(tls_context=contexto(*a.starttls), require_starttls=False)
ctl = Controller(Handler(), hostname="127.0.0.1", port=porta,
                 ssl_context=contexto(*a.tls) if a.tls else None, **kw)
ctl.start()
print("PORTA %d" % porta, flush=True)
try:
    sys.stdin.read()  # ends when the test closes our input
finally:
    ctl.stop()
