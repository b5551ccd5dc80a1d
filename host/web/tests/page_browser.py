"""The web page served on 127.0.0.1 and Debian's Chromium to look at it, for the page's
tests and its benchmark."""

import functools
import gzip
import http.server
import json
import os
import subprocess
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


def lighthouse(audit_dir, url, profile, categories, report):
    """Lighthouse (installed in `audit_dir`) run once on `url` in Debian's Chromium, on its
    `profile` ('mobile' or 'desktop'), for `categories`; their scores, 0 to 1, by name. The
    report is left in the file `report`."""
    program = os.path.join(audit_dir, 'node_modules', 'lighthouse', 'cli', 'index.js')
    flags = '--headless=new' + (' --no-sandbox' if os.geteuid() == 0 else '')
    subprocess.run(['node', program, url, '--quiet', '--output=json',
                    '--output-path=' + report, '--chrome-path=/usr/bin/chromium',
                    '--chrome-flags=' + flags, '--only-categories=' + ','.join(categories)] +
                   (['--preset=desktop'] if profile == 'desktop' else []),
                   check=True, timeout=180)
    with open(report) as f:
        return {name: c['score'] for name, c in json.load(f)['categories'].items()}
