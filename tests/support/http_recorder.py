"""A local stand-in SMS gateway for the tests: answers HTTP on a free port of 127.0.0.1 and records
each request.

Usage: http_recorder.py DIR [STATUS]. Writes the port into DIR/port once it listens; each request
adds its method and path (as received, still URL-encoded) as one line of DIR/requests.txt and is
answered with STATUS (200 unless given). Runs until ended by a signal.
"""
import os
import sys
from http.server import BaseHTTPRequestHandler, HTTPServer

folder = sys.argv[1]
status = int(sys.argv[2]) if len(sys.argv) > 2 else 200


class Gateway(BaseHTTPRequestHandler):
    def answer(self):
        with open(os.path.join(folder, "requests.txt"), "a") as f:
            f.write("%s %s\n" % (self.command, self.path))
        body = b"OK\n" if status < 300 else b"refused\n"
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    do_GET = answer
    do_POST = answer

    def log_message(self, *args):
        pass


server = HTTPServer(("127.0.0.1", 0), Gateway)
with open(os.path.join(folder, "port.tmp"), "w") as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
server.serve_forever()
