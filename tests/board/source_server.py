#!/usr/bin/env python3
"""A web server for the board's sources, told by its test what to answer.

    source_server.py [--port N] [--tls CERT KEY] [--route PATH JSON]...

It prints its port as its first line. POST /_route/PATH with a JSON body
{"status", "body", "type", "delay", "location", "endless"} sets what
GET /PATH answers from then on; GET /_hits/PATH tells how many times PATH
was asked; --route sets one at start. "delay" holds the answer back that many seconds; "endless"
sends bytes without end (and no length) until the client goes away.
"""
import argparse
import http.server
import json
import ssl
import sys
import threading
import time

routes = {}
hits = {}
lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        if not self.path.startswith("/_route/"):
            return self.answer(404, b"")
        with lock:
            routes[self.path[len("/_route"):]] = json.loads(body)
        self.answer(204, b"")

    def do_GET(self):
        if self.path.startswith("/_hits/"):
            with lock:
                count = hits.get(self.path[len("/_hits"):], 0)
            return self.answer(200, str(count).encode(), "text/plain")
        with lock:
            hits[self.path] = hits.get(self.path, 0) + 1
            route = routes.get(self.path)
        if route is None:
            return self.answer(404, b"no such route")
        time.sleep(route.get("delay", 0))
        if route.get("endless"):
            self.send_response(200)
            self.send_header("Content-Type", route.get("type", "application/json"))
            self.send_header("Connection", "close")
            self.end_headers()
            chunk = b"[" + b"1," * 8191
            try:
                while True:
                    self.wfile.write(chunk)
                    # Fast enough to pass the limit in a moment, and
                    # leaving the server's other threads their turn.
                    time.sleep(0.001)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
                return
        headers = {}
        if "location" in route:
            headers["Location"] = route["location"]
        self.answer(route.get("status", 200), route.get("body", "").encode(), route.get("type", "application/json"), headers)

    def answer(self, status, body, content_type="application/json", headers=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--route", nargs=2, action="append", default=[], metavar=("PATH", "JSON"))
    args = parser.parse_args()
    for path, route in args.route:
        routes[path] = json.loads(route)
    http.server.ThreadingHTTPServer.allow_reuse_address = True
    http.server.ThreadingHTTPServer.daemon_threads = True
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls[0], args.tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
