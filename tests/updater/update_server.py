#!/usr/bin/env python3
"""A small HTTP server on the loopback interface for the updater's tests.

Prints "port N" on its first line once it listens, then serves files under ROOT:

  /files/PATH        the file ROOT/PATH
  /slow/PATH         the same file, sent slowly after a first part (for abort tests)
  /nolength/PATH     the same file without a Content-Length header
  /stall/PATH        accepts the request and never answers
  /stallbody/PATH    sends the headers and the first 1024 bytes of the file, then nothing
  /redirect/REST     302 to /REST
  /loop/REST         302 to itself, for ever
  anything else      404

With --cert and --key it serves https instead.
"""

import argparse
import http.server
import os
import ssl
import sys
import time
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."

    def log_message(self, format, *args):
        sys.stderr.write("update_server: " + (format % args) + "\n")

    def resolve(self, relative):
        root = os.path.realpath(self.root)
        path = os.path.realpath(os.path.join(root, relative))
        if not path.startswith(root + os.sep) or not os.path.isfile(path):
            return None
        return path

    def send_empty(self, status, location=None):
        self.send_response(status)
        if location is not None:
            self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        mode, _, rest = path.lstrip("/").partition("/")
        if mode == "redirect":
            return self.send_empty(302, "/" + rest)
        if mode == "loop":
            return self.send_empty(302, self.path)
        if mode == "stall":
            time.sleep(3600)
            return None
        if mode not in ("files", "slow", "nolength", "stallbody"):
            return self.send_empty(404)
        file = self.resolve(rest)
        if file is None:
            return self.send_empty(404)
        with open(file, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if mode != "nolength":
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            if mode == "stallbody":
                self.wfile.write(body[:1024])
                self.wfile.flush()
                time.sleep(3600)
            elif mode == "slow":
                self.wfile.write(body[:1024])
                self.wfile.flush()
                for start in range(1024, len(body), 1024):
                    time.sleep(0.02)
                    self.wfile.write(body[start:start + 1024])
                    self.wfile.flush()
            else:
                self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client went away: an abort


def make_server(root, port=0, cert=None, key=None):
    handler = type("RootedHandler", (Handler,), {"root": root})
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    server.daemon_threads = True
    if cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    return server


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("root")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    server = make_server(args.root, args.port, args.cert, args.key)
    print("port", server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
