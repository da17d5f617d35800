"""A local SMTP server for the tests: aiosmtpd on 127.0.0.1, on a free port.

Usage: local_smtp_server.py MODE CERT KEY USER PASSWORD OUT_DIR
MODE is plain, starttls or implicit; no-auth is plain without AUTH in its EHLO (it takes mail
from anyone); refuse-greeting greets with 554 and hang-up closes every connection at once (both
without SMTP behind them). Prints "PORT <n>" once it listens. Every message
received is written to OUT_DIR as msg-<n>.json (what a mail reader would see) and
msg-<n>.eml (the bytes as received); every connection adds a line to connections.log.
"""
import asyncio
import base64
import email
import email.policy
import json
import os
import socket
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult

mode, cert, key, user, password, out_dir = sys.argv[1:7]
counter = {"messages": 0}


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (auth_data.login.decode() == user and auth_data.password.decode() == password)
    # handled=False makes aiosmtpd send the 535 reply itself on failure.
    return AuthResult(success=ok, handled=False)


class Handler:
    async def handle_DATA(self, server, session, envelope):
        counter["messages"] += 1
        stem = os.path.join(out_dir, "msg-%d" % counter["messages"])
        raw = envelope.original_content or envelope.content
        # As a mail store keeps it: CRLF becomes the local line end.
        message = email.message_from_bytes(
            raw.replace(b"\r\n", b"\n"), policy=email.policy.default)
        body = None
        attachments = []
        for part in message.walk():
            if part.is_multipart():
                continue
            if part.get_content_disposition() == "attachment":
                attachments.append({
                    "filename": part.get_filename(),
                    "content_type": part.get_content_type(),
                    "data": base64.b64encode(part.get_payload(decode=True)).decode(),
                })
            elif body is None and part.get_content_type() == "text/plain":
                body = part.get_content()
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": server.transport.get_extra_info("ssl_object") is not None,
            "authenticated": bool(session.authenticated),
            "from": str(message["From"]),
            "to": str(message["To"]),
            "subject": str(message["Subject"]),
            "has_date": message["Date"] is not None,
            "body": body,
            "attachments": attachments,
        }
        with open(stem + ".eml.tmp", "wb") as f:
            f.write(raw)
        os.replace(stem + ".eml.tmp", stem + ".eml")
        with open(stem + ".json.tmp", "w", encoding="utf-8") as f:
            json.dump(record, f)
        os.replace(stem + ".json.tmp", stem + ".json")
        return "250 OK"


class LoggingSMTP(SMTP):
    def connection_made(self, transport):
        if self.transport is None:
            with open(os.path.join(out_dir, "connections.log"), "a") as f:
                f.write("connection\n")
        super().connection_made(transport)


async def main():
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", 0))
    loop = asyncio.get_running_loop()

    def factory():
        return LoggingSMTP(
            Handler(),
            hostname="localhost",
            tls_context=context if mode == "starttls" else None,
            authenticator=authenticator,
            # Implicit TLS is encrypted from the start, which aiosmtpd cannot see; plain
            # logins are what the loopback case tests. Without TLS, requiring it for AUTH
            # leaves AUTH out of the EHLO reply: a server that offers no login.
            auth_require_tls=(mode in ("starttls", "no-auth")),
            enable_SMTPUTF8=True,
            loop=loop,
        )

    async def misbehave(reader, writer):
        with open(os.path.join(out_dir, "connections.log"), "a") as f:
            f.write("connection\n")
        if mode == "refuse-greeting":
            writer.write(b"554 5.3.2 No service here\r\n")
            await writer.drain()
            await reader.read(1024)
        writer.close()

    if mode in ("refuse-greeting", "hang-up"):
        server = await asyncio.start_server(misbehave, sock=sock)
    else:
        server = await loop.create_server(
            factory, sock=sock, ssl=context if mode == "implicit" else None)
    print("PORT %d" % sock.getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


asyncio.run(main())
