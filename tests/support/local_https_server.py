"""A small HTTPS server for tests, on 127.0.0.1 and a free port.

Answers are read from a JSON routes file at every request, so a test can change them while the
server runs: {"/path": {"status": 200, "body": "...", "headers": {"Name": "value"}}}; any other
path gives 404. Every request is appended to the log file (one JSON object a line) before it is
answered. The chosen port is printed as the first line of standard output.
"""
import argparse
import http.server
import json
import ssl
import sys
import threading

parser = argparse.ArgumentParser()
parser.add_argument("--cert", required=True)
parser.add_argument("--key", required=True)
parser.add_argument("--routes", required=True)
parser.add_argument("--log", required=True)
args = parser.parse_args()

log_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *arguments):
        pass

    def do_GET(self):
        with log_lock, open(args.log, "a", encoding="utf-8") as log:
            log.write(json.dumps({"method": "GET", "path": self.path,
                                  "headers": {k: v for k, v in self.headers.items()}}) + "\n")
        try:
            with open(args.routes, encoding="utf-8") as f:
                routes = json.load(f)
        except (OSError, ValueError):
            routes = {}
        route = routes.get(self.path, {"status": 404, "body": "not found"})
        body = route.get("body", "").encode("utf-8")
        self.send_response(route.get("status", 200))
        for name, value in route.get("headers", {}).items():
            self.send_header(name, value)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(args.cert, args.key)
# The handshake happens in the handler's thread, so a client that fails it cannot stall the server.
server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
print(server.server_address[1], flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    sys.exit(0)
