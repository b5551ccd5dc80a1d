"""The web page served on 127.0.0.1 and Debian's Chromium to look at it, for the page's
tests and its benchmark."""

import functools
import gzip
import http.server
import os
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves the site as a web server would: the page's text and code gzip-compressed
    for a browser that takes it."""
    COMPRESSED = ('.html', '.js', '.wasm', '.json', '.webmanifest')

    def log_message(self, *args):
        pass

    def log_request(self, code='-', size='-'):
        """Notes each request in the server's `log`, where it has one."""
        log = getattr(self.server, 'log', None)
        if log is not None:
            log.append((self.command, self.path.split('?', 1)[0], code))

    def do_GET(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        if (not path.endswith(self.COMPRESSED) or not os.path.isfile(path) or
                'gzip' not in self.headers.get('Accept-Encoding', '')):
            return super().do_GET()
        with open(path, 'rb') as f:
            body = gzip.compress(f.read(), 6)
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def serve(site):
    """A static file server of `site` on a free port of 127.0.0.1, in a thread; its URL."""
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    # The requests served: (method, path without its query, status).
    server.log = []
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, 'http://127.0.0.1:%d/' % server.server_port


def chromium(profile, width=1000, height=800, arguments=()):
    """Headless Chromium with a fresh profile in `profile`, quiet on the network, with
    `arguments` besides."""
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for argument in ['--headless', '--disable-gpu', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update',
                     '--disable-sync', '--disable-quic', '--window-size=%d,%d' % (width, height),
                     '--user-data-dir=' + profile, *arguments]:
        options.add_argument(argument)
    # Chromium's sandbox cannot start for root.
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    return webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
