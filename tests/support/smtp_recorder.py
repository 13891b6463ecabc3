"""A local SMTP server for the tests: takes mail on a free port of 127.0.0.1 and records it.

Usage: smtp_recorder.py DIR. Writes the port into DIR/port once it listens; each message it takes
becomes DIR/mailN.eml (the message as received) and DIR/mailN.env (MAIL FROM, each RCPT TO, and
what the login proved: "login=USER password=matches" or "password=differs", "login=none" without
one). The password expected comes in the environment (KX_TEST_SMTP_PASSWORD) and is never
written; a login with another password is refused. Runs until ended by a signal.
"""
import asyncio
import warnings
import os
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

warnings.simplefilter("ignore")

folder = sys.argv[1]
expected = os.environ.get("KX_TEST_SMTP_PASSWORD", "").encode()
count = 0


def authenticate(server, session, envelope, mechanism, auth_data):
    if not isinstance(auth_data, LoginPassword):
        return AuthResult(success=False, handled=False)
    ok = auth_data.password == expected
    session.proof = "login=%s password=%s" % (auth_data.login.decode(errors="replace"),
                                              "matches" if ok else "differs")
    return AuthResult(success=ok, handled=False)


class Recorder:
    async def handle_DATA(self, server, session, envelope):
        global count
        count += 1
        base = os.path.join(folder, "mail%d" % count)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + ".env", "w") as f:
            f.write("from=%s\n" % envelope.mail_from)
            for to in envelope.rcpt_tos:
                f.write("to=%s\n" % to)
            f.write(getattr(session, "proof", "login=none") + "\n")
        return "250 OK"


loop = asyncio.new_event_loop()
asyncio.set_event_loop(loop)
server = loop.run_until_complete(loop.create_server(
    lambda: SMTP(Recorder(), authenticator=authenticate, auth_require_tls=False, auth_exclude_mechanism=["CRAM-MD5"]),
    "127.0.0.1", 0))
with open(os.path.join(folder, "port.tmp"), "w") as f:
    f.write(str(server.sockets[0].getsockname()[1]))
os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
loop.run_forever()
