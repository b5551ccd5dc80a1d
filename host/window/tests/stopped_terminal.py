#!/usr/bin/python3
"""Runs a command with its standard error on a terminal whose output is stopped, as Ctrl-S
stops it, and exits with the command's status; the terminal's output is let go at the end.

    stopped_terminal.py COMMAND ARGS...
"""

import os
import pty
import signal
import subprocess
import sys
import termios


def main():
    master, device = pty.openpty()
    termios.tcflow(device, termios.TCOOFF)
    child = subprocess.Popen(sys.argv[1:], stderr=device)
    # Signals meant for the command reach it.
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, lambda n, _: child.send_signal(n))
    status = child.wait()
    termios.tcflow(device, termios.TCOON)
    os.close(device)
    os.close(master)
    sys.exit(status if status >= 0 else 128 - status)


main()
