"""The web page served on 127.0.0.1 and Debian's Chromium to look at it, for the page's
tests and its benchmark."""

import functools
import http.server
import os
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(site):
    """A static file server of `site` on a free port of 127.0.0.1, in a thread; its URL."""
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, 'http://127.0.0.1:%d/' % server.server_port


def chromium(profile, width=1000, height=800):
    """Headless Chromium with a fresh profile in `profile`, quiet on the network."""
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for argument in ['--headless', '--disable-gpu', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update',
                     '--disable-sync', '--disable-quic', '--window-size=%d,%d' % (width, height),
                     '--user-data-dir=' + profile]:
        options.add_argument(argument)
    # Chromium's sandbox cannot start for root.
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    return webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
