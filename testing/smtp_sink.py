#!/usr/bin/python3
"""SMTP server for the mail tests: listens on 127.0.0.1 (a free port), saves
every message it accepts and prints "PORT <n>" once it is ready.

Each accepted message is saved as NNNN.eml (the bytes as received) and
NNNN.json (the envelope, whether the session was encrypted, the login used,
and the message parsed back by Python's email package, so the tests check
our encoding against an independent reader; the body's line ends are given
as "\n").

Run with Debian's interpreter (/usr/bin/python3), which has aiosmtpd. The
server stops by itself after --lifetime seconds so that a crashed test never
leaves it behind.
"""

import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import socket
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class SavingHandler:
    def __init__(self, folder, refused):
        self.folder = folder
        self.refused = {a.lower() for a in refused}
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.refused:
            return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        stem = os.path.join(self.folder, "%04d" % self.count)
        with open(stem + ".eml", "wb") as f:
            f.write(envelope.original_content)
        with open(stem + ".json", "w", encoding="utf-8") as f:
            json.dump(describe(server, session, envelope), f, ensure_ascii=False, indent=1)
        return "250 2.0.0 Message accepted"


def describe(server, session, envelope):
    msg = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
    body = msg.get_body(preferencelist=("plain",))
    attachments = []
    defects = [str(d) for d in msg.defects]
    for part in msg.walk():
        defects.extend(str(d) for d in part.defects)
    for part in msg.iter_attachments():
        attachments.append({
            "filename": part.get_filename(),
            "content_type": part.get_content_type(),
            "data_base64": base64.b64encode(part.get_payload(decode=True)).decode("ascii"),
        })
    return {
        "mail_from": envelope.mail_from,
        "rcpt_tos": envelope.rcpt_tos,
        "tls": server.transport.get_extra_info("ssl_object") is not None,
        "login": session.auth_data.login.decode("utf-8") if session.authenticated else None,
        "headers": {
            "from": str(msg["from"]),
            "to": str(msg["to"]),
            "subject": str(msg["subject"]),
            "date": str(msg["date"]),
            "message_id": str(msg["message-id"]),
        },
        "body": body.get_content().replace("\r\n", "\n") if body is not None else None,
        "attachments": attachments,
        "defects": defects,
    }


def make_authenticator(user, password):
    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode("utf-8") == user
              and auth_data.password.decode("utf-8") == password)
        # handled=False makes aiosmtpd answer 535 itself; with True a refused
        # login would get no reply at all and the client would hang.
        return AuthResult(success=ok, handled=False, auth_data=auth_data)
    return authenticate


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True, help="folder for the saved messages")
    parser.add_argument("--user", help="account name; enables AUTH")
    parser.add_argument("--password", default="")
    parser.add_argument("--cert", help="certificate (PEM); with --key enables STARTTLS")
    parser.add_argument("--key", help="private key (PEM)")
    parser.add_argument("--implicit-tls", action="store_true", help="TLS from the first byte (SMTPS)")
    parser.add_argument("--plain-auth", action="store_true", help="offer AUTH without TLS")
    parser.add_argument("--refuse", action="append", default=[], help="recipient to refuse with 550")
    parser.add_argument("--lifetime", type=float, default=300.0)
    args = parser.parse_args()

    tls_context = None
    if args.cert:
        tls_context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls_context.load_cert_chain(args.cert, args.key)

    handler = SavingHandler(args.dir, args.refuse)
    options = {}
    if args.user:
        options["authenticator"] = make_authenticator(args.user, args.password)
        # An implicit-TLS session is encrypted although aiosmtpd does not know it.
        options["auth_require_tls"] = not (args.plain_auth or args.implicit_tls)
    if tls_context is not None and not args.implicit_tls:
        options["tls_context"] = tls_context

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", 0))
    server = loop.run_until_complete(loop.create_server(
        lambda: SMTP(handler, hostname="sink.test", **options),
        sock=sock,
        ssl=tls_context if args.implicit_tls else None))
    print("PORT %d" % sock.getsockname()[1], flush=True)
    loop.call_later(args.lifetime, loop.stop)
    try:
        loop.run_forever()
    finally:
        server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
