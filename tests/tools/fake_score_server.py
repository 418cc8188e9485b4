#!/usr/bin/env python3
"""fake_score_server.py MODE PORTFILE — a stand-in for the world score server for the
desktop's tests, answering every POST /api/replays in one bad way (MODE):

  never    takes the request and never answers
  html     200 with a captive portal's page
  queued   202 with a Location that stays queued for ever

It listens on a port the system picks (port 0) and writes the number into PORTFILE once
it listens, so that servers started side by side never collide."""
import http.server
import sys
import threading
import time

mode, port_file = sys.argv[1], sys.argv[2]


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, status, body, kind, headers=()):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self.rfile.read(length)
        if mode == "never":
            time.sleep(3600)
        elif mode == "html":
            self.answer(200, b"<html><body>Log in to the network</body></html>", "text/html")
        else:
            self.answer(202, b'{"status":"queued","poll":"/api/submissions/ab"}', "application/json",
                        [("Location", "/api/submissions/ab"), ("Retry-After", "1")])

    def do_GET(self):
        self.answer(202, b'{"status":"queued"}', "application/json", [("Retry-After", "1")])


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
with open(port_file + ".part", "w") as out:
    out.write(str(server.server_address[1]))
import os
os.rename(port_file + ".part", port_file)
threading.Thread(target=server.serve_forever, daemon=True).start()
while True:
    time.sleep(3600)
