#!/usr/bin/env python3
"""End-to-end test of a picture with soft transparent edges: starts the built editor on a private
virtual screen, opens an RGBA PNG (an opaque disc whose edge fades out, and a row of every alpha)
through the real file chooser, checks the thumbnails of the list, picks its first effect ("Fresh") with a real click,
saves the result as PNG through the real chooser and reads the file back.

The saved picture keeps the alpha of every pixel exactly; its opaque pixels hold the effect of
their colour exactly, its partly transparent ones about the effect of the colour they held.

Usage: soft_edges_e2e.py --app build/KelmGlimora --out DIR   (screenshots and the app's log go to DIR)
"""

import math
import os
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gui_driver import (GuiSession, check, checks_summary, colour_close, could_not_run,  # noqa: E402
                        home_with_pictures, script_arguments)
from files_e2e import Editor as FilesEditor  # noqa: E402
from files_e2e import OPEN_ITEM, OPEN_TITLE, SAVE_ITEM, SAVE_TITLE, SIDE_PANEL, TITLE  # noqa: E402

WIDTH, HEIGHT = 200, 120      # narrower than 310 pixels: no watermark
ALPHA_ROWS = 10               # the bottom rows: alpha runs from 0 to 255 along the row
ROW = 180                     # list rows are as high as the list is wide
PANEL = (0x1e, 0x1e, 0x1e)    # the list's background


def source_pixel(x, y):
    """(r, g, b, a) as the PNG stores it (not premultiplied)."""
    if y >= HEIGHT - ALPHA_ROWS:
        alpha = x * 255 // (WIDTH - 1)
    else:
        d = math.hypot(x - WIDTH / 2, y - (HEIGHT - ALPHA_ROWS) / 2)
        alpha = 255 if d <= 20 else 0 if d >= 52 else int(255 * (52 - d) / 32)
    return (200, 40 + x // 2, 60 + y // 2, alpha)


def fresh(r, g, b):
    """The effect "Fresh" on a colour, in double precision, truncated and limited as the editor does."""
    def byte(v):
        return 0 if v < 0 else 255 if v > 255 else int(v)
    return (byte(0.34354 * r + 106.65), byte(0.89803 * g + 31.143), byte(0.34354 * b + 106.65))


def write_rgba_png(path, pixel):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(c for x in range(WIDTH) for c in pixel(x, y)) for y in range(HEIGHT))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def read_rgba(path):
    """Every pixel of a picture file as (r, g, b, a), row by row, through ImageMagick."""
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True, stdout=subprocess.PIPE,
                          timeout=30).stdout.split()
    data = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], check=True, stdout=subprocess.PIPE,
                          timeout=30).stdout
    return (int(size[0]), int(size[1])), [tuple(data[i:i + 4]) for i in range(0, len(data), 4)]


class Editor(FilesEditor):
    def view_centre_shows(self, name, colour):
        """The picture fills the main view centred: its opaque middle lies at the view's centre."""
        x = SIDE_PANEL + 5 + (self.w - 2 * (SIDE_PANEL + 5)) // 2
        y = self.h // 2 - self.h * ALPHA_ROWS // (2 * HEIGHT)
        shots = []
        try:
            self.gui.wait_until(lambda: shots.append(self.shot(name)) or colour_close(shots[-1].pixel(x, y), colour, 6), 10)
        except TimeoutError:
            pass
        return colour_close(shots[-1].pixel(x, y), colour, 6)


def main():
    args = script_arguments()
    middle = source_pixel(WIDTH // 2, (HEIGHT - ALPHA_ROWS) // 2)

    with tempfile.TemporaryDirectory() as tmp:
        home, pictures = home_with_pictures(tmp)
        original = os.path.join(pictures, "logo.png")
        target = os.path.join(tmp, "fresh.png")
        write_rgba_png(original, source_pixel)

        with GuiSession() as gui:
            try:
                gui.start([args.app], env={"HOME": home}, log_path=os.path.join(args.out, "app.log"))
                editor = Editor(gui, gui.wait_for_window(TITLE), args.out)

                editor.click(OPEN_ITEM)
                gui.choose_file(OPEN_TITLE, original)
                check(editor.view_centre_shows("opened", middle[:3]), "the opened picture is shown in the main view")

                # The thumbnails are made from the picture's centred square, whose corners are fully
                # transparent: there the list's own background shows through, under every effect.
                shot = editor.shot("thumbnails")
                corners = [shot.mean(editor.w - ROW + 16, 30 + r * ROW + 40, editor.w - ROW + 20, 30 + r * ROW + 44)
                           for r in range(4)]
                check(all(colour_close(c, PANEL, 4) for c in corners),
                      "the thumbnails' transparent corners show the list's background (%s)"
                      % ", ".join("(%d, %d, %d)" % tuple(round(v) for v in c) for c in corners))

                editor.click((editor.w - ROW + 60, 30 + 160))   # the first row of the list: "Fresh"
                check(editor.view_centre_shows("fresh", fresh(*middle[:3])), "the main view shows the effect \"Fresh\"")

                editor.click(SAVE_ITEM)
                gui.choose_file(SAVE_TITLE, target)
                gui.wait_until(lambda: os.path.exists(target), 10, "Save wrote no file")
            except (TimeoutError, RuntimeError) as error:
                could_not_run(error)

        if check(os.path.exists(target), "Save wrote %s" % target):
            size, saved = read_rgba(target)
            _, before = read_rgba(original)
            check(size == (WIDTH, HEIGHT), "the saved picture has the opened size")
            check(len(saved) == len(before), "the saved picture has every pixel")
            alpha_kept = [i for i, (s, o) in enumerate(zip(saved, before)) if s[3] == o[3]]
            check(len(alpha_kept) == len(before),
                  "every pixel keeps its alpha (%d of %d do)" % (len(alpha_kept), len(before)))

            opaque = [(s, o) for s, o in zip(saved, before) if o[3] == 255]
            check(len(opaque) > 1000 and all(s[:3] == fresh(*o[:3]) for s, o in opaque),
                  "the %d opaque pixels hold the effect of their colour exactly" % len(opaque))
            transparent = [s for s, o in zip(saved, before) if o[3] == 0]
            check(len(transparent) > 1000 and all(s == (0, 0, 0, 0) for s in transparent),
                  "the %d fully transparent pixels stay transparent black" % len(transparent))

            # Partly transparent pixels are held premultiplied, so a colour loses up to 255 / alpha
            # when it is read and again when it is written: their colour comes back within that.
            def close_enough(s, o):
                return all(abs(a - b) <= 2 + 2 * 255 / o[3] for a, b in zip(s[:3], fresh(*o[:3])))
            partly = [(s, o) for s, o in zip(saved, before) if 64 <= o[3] < 255]
            check(len(partly) > 300 and all(close_enough(s, o) for s, o in partly),
                  "the %d partly transparent pixels of alpha 64 or more hold about the effect of their colour"
                  % len(partly))

    return checks_summary(args.out)


if __name__ == "__main__":
    sys.exit(main())
