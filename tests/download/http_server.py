#!/usr/bin/env python3
"""The HTTP server of the download tests: loopback only, started by the test
program itself, ended by GET /quit or on its own (no request for IDLE_S
seconds, or LIFE_S seconds in all).

    http_server.py DOCROOT PORTFILE

Serves the files under DOCROOT (the query is not part of the file name) and
writes the port it listens on to PORTFILE. It also answers as a proxy: an
absolute address ("GET http://host/path HTTP/1.0") is served from DOCROOT by
its path, whatever the host. Every request is logged as one JSON line to
DOCROOT/requests.log (path with query, HTTP version, agent, referer, pragma).
A stalled answer (below) logs {"silent": path} to DOCROOT/events.log once its
first bytes are out, and {"left": path} when its client closes the
connection. GET /release ends the silence of every stalled answer so far.

How a file is sent is chosen by the query:
  status=N     answer with status N and a short HTML page instead
  nolength=1   no Content-Length; the end of the body closes the connection
  cut=N        announce the whole length, send N bytes, close
  stall=N      announce the whole length, send N bytes, then go silent until
               the client leaves (at most STALL_S seconds) or /release is
               asked for; released, send the rest and wait for the client
               to leave
  pace=MS      send in 1 KB pieces, MS milliseconds apart
"""
import http.server
import json
import os
import select
import socketserver
import sys
import threading
import time
import urllib.parse

IDLE_S = 60
LIFE_S = 600
STALL_S = 60

docroot = os.path.abspath(sys.argv[1])
portfile = sys.argv[2]
last_request = time.monotonic()
started = time.monotonic()
log_lock = threading.Lock()
stop = threading.Event()
releases = 0   # how often /release was asked for


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        global last_request, releases
        last_request = time.monotonic()
        target = self.path
        if "://" in target:  # absolute form: a request to a proxy
            target = urllib.parse.urlsplit(target)._replace(scheme="", netloc="").geturl()
        url = urllib.parse.urlsplit(target)
        query = dict(urllib.parse.parse_qsl(url.query))
        with log_lock, open(os.path.join(docroot, "requests.log"), "a") as log:
            log.write(json.dumps({"path": target, "version": self.request_version,
                                  "agent": self.headers.get("User-Agent", ""),
                                  "referer": self.headers.get("Referer", ""),
                                  "pragma": self.headers.get("Pragma", "")}) + "\n")
        if url.path == "/release":
            with log_lock:
                releases += 1
            self.reply(200, b"released")
            return
        if url.path == "/quit":
            self.reply(200, b"bye")
            stop.set()
            return
        if "status" in query:
            self.reply(int(query["status"]), b"<html><body>no such page</body></html>")
            return
        file = os.path.normpath(os.path.join(docroot, urllib.parse.unquote(url.path).lstrip("/")))
        if not file.startswith(docroot + os.sep) or not os.path.isfile(file):
            self.reply(404, b"<html><body>404 Not Found</body></html>")
            return
        with open(file, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if query.get("nolength") != "1":
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if "cut" in query:
            self.wfile.write(body[:int(query["cut"])])
            return
        if "stall" in query:
            sent = int(query["stall"])
            with log_lock:
                seen = releases
            self.wfile.write(body[:sent])
            self.wfile.flush()
            self.log_event({"silent": target})
            if not self.wait_for_client_leaving(lambda: releases != seen):
                if releases == seen:
                    return
                try:
                    self.wfile.write(body[sent:])
                    self.wfile.flush()
                except OSError:
                    pass
                if not self.wait_for_client_leaving():
                    return
            self.log_event({"left": target})
            return
        pace = int(query.get("pace", "0"))
        if pace:
            for i in range(0, len(body), 1024):
                self.wfile.write(body[i:i + 1024])
                self.wfile.flush()
                time.sleep(pace / 1000.0)
            return
        self.wfile.write(body)

    def reply(self, status, body):
        self.send_response(status)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_event(self, event):
        with log_lock, open(os.path.join(docroot, "events.log"), "a") as log:
            log.write(json.dumps(event) + "\n")

    def wait_for_client_leaving(self, released=lambda: False):
        """True once the client has closed the connection; False when
        released() turns true, the server stops or STALL_S seconds pass."""
        end = time.monotonic() + STALL_S
        while time.monotonic() < end and not stop.is_set() and not released():
            ready, _, _ = select.select([self.connection], [], [], 0.05)
            if ready:
                try:
                    if not self.connection.recv(4096):
                        return True
                except OSError:
                    return True
        return False


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    server.timeout = 0.2
    with open(portfile + ".new", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(portfile + ".new", portfile)
    while not stop.is_set():
        server.handle_request()
        now = time.monotonic()
        if now - last_request > IDLE_S or now - started > LIFE_S:
            break
    server.server_close()


if __name__ == "__main__":
    main()
