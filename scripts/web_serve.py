"""Serves the browser build's folder on 127.0.0.1: python3 web_serve.py --dir build/web/site [--port N]

Port 0 (the default) takes a free one. The address is printed once the server listens. The tests
import serve() to run it in a thread with a configuration of their own.
"""
import argparse
import functools
import http.server
import os
import sys
import threading

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".html": "text/html; charset=utf-8",
    ".png": "image/png",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    # The configuration served instead of the folder's config.js, when set.
    config_text = None

    def end_headers(self):
        # Every build replaces the files; the service worker keeps the offline copy.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def do_GET(self):
        if self.config_text is not None and self.path.split("?")[0] == "/config.js":
            body = self.config_text.encode()
            self.send_response(200)
            self.send_header("Content-Type", "text/javascript")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def log_message(self, format, *args):
        if os.environ.get("CARDGAME_WEB_LOG"):
            super().log_message(format, *args)


def serve(folder, port=0, config_text=None):
    """Starts the server in a thread; gives it (its server_address has the port)."""
    handler = type("SiteHandler", (Handler,), {"config_text": config_text})
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(handler, directory=folder))
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    parser = argparse.ArgumentParser(description="Serves the game's page on 127.0.0.1")
    parser.add_argument("--dir", required=True)
    parser.add_argument("--port", type=int, default=0)
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.dir, "index.html")):
        sys.exit(f"web_serve.py: no page in {options.dir}; run scripts/web.sh build first")
    server = serve(options.dir, options.port)
    print(f"The game is at http://127.0.0.1:{server.server_address[1]}/  (Ctrl+C stops)", flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        server.shutdown()


if __name__ == "__main__":
    main()
