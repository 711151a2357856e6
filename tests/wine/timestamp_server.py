"""An RFC 3161 timestamp server on the loopback address, for the signing test: each
request is answered by `openssl ts -reply` with the authority the test made. Writes
its URL to URL_FILE once it listens, and serves until it is ended.
    timestamp_server.py OPENSSL_CONFIG URL_FILE
"""
import http.server
import subprocess
import sys
import tempfile
from pathlib import Path


class Reply(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers["Content-Length"]))
        with tempfile.TemporaryDirectory() as folder:
            Path(folder, "query.tsq").write_bytes(query)
            answered = subprocess.run(
                ["openssl", "ts", "-reply", "-config", sys.argv[1],
                 "-queryfile", f"{folder}/query.tsq", "-out", f"{folder}/reply.tsr"],
                capture_output=True)
            if answered.returncode != 0:
                sys.stderr.write(answered.stderr.decode(errors="replace"))
                self.send_error(500)
                return
            reply = Path(folder, "reply.tsr").read_bytes()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    server = http.server.HTTPServer(("127.0.0.1", 0), Reply)
    url_file = Path(sys.argv[2])
    url_file.with_suffix(".new").write_text(f"http://127.0.0.1:{server.server_port}/\n")
    url_file.with_suffix(".new").replace(url_file)
    server.serve_forever()
