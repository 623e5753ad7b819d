#!/usr/bin/python3
"""The echo peer of the HTTP request tests (standard library only), on HOST PORT:
/echo     answers with what it received: the method, each header, the multipart fields, the body
/trickle  answers n pieces ("piece 1" ... "piece n"), chunked, pausing ms between them
/auth     401 without the Basic credentials user:secret, else "welcome"
/cookie   sets the cookie flavour=oatmeal
"""

import email.parser
import email.policy
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

CREDENTIALS = "Basic dXNlcjpzZWNyZXQ="


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def body(self):
        if self.headers.get("Transfer-Encoding", "").lower() != "chunked":
            length = int(self.headers.get("Content-Length") or 0)
            return self.rfile.read(length) if length else b""
        body = b""
        while True:
            size = int(self.rfile.readline().split(b";")[0], 16)
            if size == 0:
                self.rfile.readline()
                return body
            body += self.rfile.read(size)
            self.rfile.readline()

    def echo(self):
        body = self.body()
        lines = ["method " + self.command]
        for name, value in self.headers.items():
            lines.append("header %s: %s" % (name, value))
        kind = self.headers.get("Content-Type", "")
        if kind.startswith("multipart/form-data"):
            message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
                b"Content-Type: " + kind.encode() + b"\r\n\r\n" + body)
            for part in message.iter_parts():
                content = part.get_payload(decode=True).decode("latin-1")
                name = part.get_param("name", header="content-disposition")
                filename = part.get_filename()
                if filename:
                    lines.append("file %s %s %s=%s" % (name, filename, part.get_content_type(), content))
                else:
                    lines.append("field %s=%s" % (name, content))
        lines.append("body-length %d" % len(body))
        lines.append("body-hex " + body.hex())
        self.answer(200, ("\n".join(lines) + "\n").encode())

    def trickle(self, query):
        pieces = int(query.get("n", ["7"])[0])
        pause = int(query.get("ms", ["50"])[0]) / 1000.0
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Transfer-Encoding", "chunked")
        self.send_header("Connection", "close")
        self.end_headers()
        for i in range(1, pieces + 1):
            data = ("piece %d\n" % i).encode()
            self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))
            self.wfile.flush()
            time.sleep(pause)
        self.wfile.write(b"0\r\n\r\n")

    def route(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/echo":
            self.echo()
        elif url.path == "/trickle":
            self.trickle(urllib.parse.parse_qs(url.query))
        elif url.path == "/cookie":
            self.answer(200, b"have a cookie\n", [("Set-Cookie", "flavour=oatmeal; Path=/")])
        elif url.path == "/auth":
            if self.headers.get("Authorization") == CREDENTIALS:
                self.answer(200, b"welcome\n")
            else:
                self.answer(401, b"who are you?\n", [("WWW-Authenticate", 'Basic realm="zelm"')])
        else:
            self.answer(404, b"no such page\n")

    do_GET = do_POST = do_PUT = route


if __name__ == "__main__":
    ThreadingHTTPServer((sys.argv[1], int(sys.argv[2])), Handler).serve_forever()
