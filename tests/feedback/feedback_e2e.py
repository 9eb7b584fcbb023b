#!/usr/bin/env python3
"""End-to-end test of the feedback dialog in the real program.

Starts a test copy of the editor (its feedback goes to http://127.0.0.1:<port>, the free port this
script's server was given, handed over in KELM_TEST_FEEDBACK_PORT) on a private Xvfb screen, opens
the dialog with a click on the Feedback item, types the three fields, presses Send and checks the
request that arrives at a small HTTP server of this script's own (bound to 127.0.0.1 only, stopped
at the end). Then opens the dialog again and leaves it with Escape, which
must send nothing. Exit status 0 on success.
"""

import argparse
import http.server
import os
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from gui_driver import GuiSession  # noqa: E402

MAIN_TITLE = "Kelm Glimora & Effects Beta 1.5.4 [Kelm AI Department]"
DIALOG_TITLE = "Please Send the feedback."
WHITE = (255, 255, 255)

EMAIL = "e2e.tester@example.org"
NAME = "E2E Tester"
MESSAGE = "Typed through the real window."


class RecordingServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, port):
        self.requests = []
        self.lock = threading.Lock()
        super().__init__(("127.0.0.1", port), RecordingHandler)


class RecordingHandler(http.server.BaseHTTPRequestHandler):
    timeout = 20

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        with self.server.lock:
            self.server.requests.append((self.path, dict(self.headers.items()), body))
        self.send_response(201)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, *args):
        pass


def multipart_parts(content_type, body):
    """[(name, filename, content type, bytes)] of a multipart/form-data body, in order."""
    boundary = content_type.split("boundary=", 1)[1].strip().strip('"').encode()
    delimiter = b"--" + boundary
    parts = []
    for chunk in body.split(delimiter)[1:]:
        if chunk.startswith(b"--"):
            break
        head, _, content = chunk[2:].partition(b"\r\n\r\n")
        if content.endswith(b"\r\n"):
            content = content[:-2]
        name = filename = ctype = ""
        for line in head.decode().split("\r\n"):
            key, _, value = line.partition(":")
            if key.lower() == "content-disposition":
                for attribute in value.split(";"):
                    k, _, v = attribute.strip().partition("=")
                    if k == "name":
                        name = v.strip('"')
                    elif k == "filename":
                        filename = v.strip('"')
            elif key.lower() == "content-type":
                ctype = value.strip()
        parts.append((name, filename, ctype, content))
    return parts


def jpeg_size(data):
    """(width, height) from a JPEG's start-of-frame segment; None if it is no JPEG."""
    if data[:2] != b"\xff\xd8":
        return None
    i = 2
    while i + 9 < len(data):
        if data[i] != 0xFF:
            return None
        marker = data[i + 1]
        length = int.from_bytes(data[i + 2:i + 4], "big")
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            height = int.from_bytes(data[i + 5:i + 7], "big")
            width = int.from_bytes(data[i + 7:i + 9], "big")
            return width, height
        i += 2 + length
    return None


def white_runs(shot, fixed, start, stop, vertical):
    """(first, end) of every run of white pixels along one row or column of the screenshot."""
    runs, begin = [], None
    for p in range(start, stop):
        colour = shot.pixel(fixed, p) if vertical else shot.pixel(p, fixed)
        if colour == WHITE and begin is None:
            begin = p
        elif colour != WHITE and begin is not None:
            runs.append((begin, p))
            begin = None
    if begin is not None:
        runs.append((begin, stop))
    return runs


class DialogGeometry:
    """Where the dialog's editors and buttons are, found from its white editor fields (all three
    must be empty: typed text would break the white column)."""

    def __init__(self, gui, wid, work_dir):
        x, y, width, height = gui.window_geometry(wid)
        shot = gui.screenshot(os.path.join(work_dir, "dialog.png"), wid)
        column = width // 2
        runs = [r for r in white_runs(shot, column, 0, height, vertical=True) if r[1] - r[0] >= 20]
        if len(runs) < 3:
            raise AssertionError("expected three white editor fields, found %r" % (runs,))
        (e0, e1), (n0, n1), (m0, m1) = runs[:3]
        self.email = (column, (e0 + e1) // 2)
        self.name = (column, (n0 + n1) // 2)
        self.message = (column, (m0 + m1) // 2)
        # The editor spans the dialog's width less its label's tenth and a 2-pixel margin each side;
        # its white inside is one outline pixel smaller all round.
        x0, x1 = white_runs(shot, self.email[1], 0, width, vertical=False)[-1]
        dialog_width = round((x1 - x0 + 2 + 4) / 0.9)
        left = x1 + 1 + 2 - dialog_width
        top = e0 - 1 - 2
        self.toggle = (left + 20, top + 225)
        self.send = (left + dialog_width // 4, top + 555)
        self.cancel = (left + 3 * dialog_width // 4, top + 555)


def check(condition, what):
    if not condition:
        raise AssertionError(what)
    print("ok:", what)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--work-dir", required=True)
    args = parser.parse_args()
    os.makedirs(args.work_dir, exist_ok=True)

    server = RecordingServer(0)
    port = server.server_address[1]
    serving = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1})
    serving.start()
    try:
        with GuiSession() as gui:
            env = {"HOME": args.work_dir, "no_proxy": "127.0.0.1", "NO_PROXY": "127.0.0.1",
                   "KELM_TEST_FEEDBACK_PORT": str(port)}
            gui.start([args.app], env=env, log_path=os.path.join(args.work_dir, "app.log"))
            main_wid = gui.wait_for_window(MAIN_TITLE, timeout=60)
            time.sleep(1.0)  # let the window finish its first layout and paint
            _, _, main_width, main_height = gui.window_geometry(main_wid)

            # The Feedback item: panel row 470..505, below the window's own 30-pixel title bar.
            gui.click(main_wid, 60, 30 + 487)
            dialog_wid = gui.wait_for_window(DIALOG_TITLE, timeout=20)
            time.sleep(0.5)
            where = DialogGeometry(gui, dialog_wid, args.work_dir)

            for point, text in ((where.email, EMAIL), (where.name, NAME), (where.message, MESSAGE)):
                gui.click(dialog_wid, *point)
                gui.type_text(text)
            gui.click(dialog_wid, *where.send)

            gui.wait_until(lambda: len(server.requests) == 1, timeout=30, what="the feedback request")
            gui.wait_until(lambda: not gui.find_windows(DIALOG_TITLE), timeout=20, what="the dialog to close")

            path, headers, body = server.requests[0]
            check(path == "/api/2/apps/%s/feedback" % args.app_id, "path %s" % path)
            content_type = headers.get("Content-Type", "")
            check(content_type.startswith("multipart/form-data"), "multipart body (%s)" % content_type)
            parts = multipart_parts(content_type, body)
            check([p[0] for p in parts] == ["text", "name", "email", "attachment0"],
                  "parts in order %r" % [p[0] for p in parts])
            check([p[3].decode() for p in parts[:3]] == [MESSAGE, NAME, EMAIL], "fields as typed")
            check(parts[3][1] == "screenshot-1.jpg" and parts[3][2] == "image/jpeg",
                  "file part %r of type %r" % (parts[3][1], parts[3][2]))
            size = jpeg_size(parts[3][3])
            check(size == (main_width, main_height),
                  "screenshot %r is a JPEG of the main window's size %r" % (size, (main_width, main_height)))

            # A second opening starts empty; Escape ends it and sends nothing.
            gui.click(main_wid, 60, 30 + 487)
            dialog_wid = gui.wait_for_window(DIALOG_TITLE, timeout=20)
            time.sleep(0.5)
            where = DialogGeometry(gui, dialog_wid, args.work_dir)  # three empty white fields again
            gui.click(dialog_wid, *where.name)
            gui.type_text("Changed my mind")
            # Escape reaches Cancel's shortcut when no text field holds the keyboard focus (a focused
            # text field keeps Escape to itself): the toggle takes the focus, clicked twice to stay on.
            gui.click(dialog_wid, *where.toggle)
            gui.click(dialog_wid, *where.toggle)
            gui.key("Escape")
            gui.wait_until(lambda: not gui.find_windows(DIALOG_TITLE), timeout=20, what="Escape to close the dialog")
            time.sleep(0.5)
            check(len(server.requests) == 1, "Escape sent nothing")
    finally:
        server.shutdown()
        server.server_close()
        serving.join(timeout=10)
    return 0


if __name__ == "__main__":
    sys.exit(main())
