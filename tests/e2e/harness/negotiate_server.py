"""An http server that signs users in with Negotiate (Kerberos through GSSAPI, python3-gssapi): a
request without a token gets 401 "WWW-Authenticate: Negotiate" and a page that moves on to the
address in the server's `then` file, if any; a good token gets a page naming the user. Each request
is a line of JSON in `requests.jsonl`: host, path, the scheme of its Authorization header, and the
principal that signed in. Arguments: folder, port; the keytab comes from KRB5_KTNAME."""

import base64
import http.server
import json
import sys
from pathlib import Path

import gssapi

FOLDER = Path(sys.argv[1])


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        authorization = self.headers.get("Authorization", "")
        record = {"host": self.headers.get("Host", ""), "path": self.path,
                  "scheme": authorization.split(" ")[0] or None}
        headers = {}
        if authorization.startswith("Negotiate "):
            try:
                context = gssapi.SecurityContext(usage="accept")
                answer = context.step(base64.b64decode(authorization[len("Negotiate "):]))
                record["principal"] = str(context.initiator_name)
                status, title = 200, f"Hoş geldiniz, {record['principal']}"
                if answer:
                    headers["WWW-Authenticate"] = "Negotiate " + base64.b64encode(answer).decode()
            except gssapi.exceptions.GSSError as error:
                record["error"] = str(error)
                status, title = 403, "reddedildi"
        else:
            status, title = 401, "giriş gerekli"
            headers["WWW-Authenticate"] = "Negotiate"
        then = FOLDER / "then"
        refresh = ""
        if status == 401 and then.exists():
            refresh = f'<meta http-equiv="refresh" content="0;url={then.read_text().strip()}">'
        body = (f"<!doctype html><html><head><meta charset='utf-8'>{refresh}<title>{title}</title>"
                f"</head><body>{title}</body></html>").encode()
        with open(FOLDER / "requests.jsonl", "a", encoding="utf-8") as log:
            log.write(json.dumps(record) + "\n")
        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *arguments):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[2])), Handler)
(FOLDER / "ready").write_text("")
server.serve_forever()
