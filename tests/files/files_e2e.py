#!/usr/bin/env python3
"""End-to-end test of opening and saving pictures and of the About box: starts the built editor on
a private virtual screen, works its real file choosers and message boxes with real clicks and
keystrokes, and checks what the window shows and the file that Save writes.

Usage: files_e2e.py --app build/KelmGlimora --out DIR   (screenshots and the app's log go to DIR)
"""

import os
import struct
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from gui_driver import (GuiSession, check, checks_summary, colour_close, could_not_run,  # noqa: E402
                        home_with_pictures, script_arguments)

TITLE = "Kelm Glimora & Effects Beta 1.5.4 [Kelm AI Department]"
OPEN_TITLE = "Please select the image you want to load..."
SAVE_TITLE = "Please input the image name you want to save..."
BORDER, TITLE_HEIGHT = 1, 26          # the window's own frame around its content
OPEN_ITEM, SAVE_ITEM, ABOUT_ITEM = (90, 187), (90, 222), (90, 522)   # content coordinates
SIDE_PANEL = 180                      # width of each side panel
RED, BLUE = (210, 40, 30), (30, 60, 220)
WIDTH, HEIGHT = 40, 30                # the test picture: left half red, right half blue

def test_pixels():
    return [RED if x < WIDTH // 2 else BLUE for y in range(HEIGHT) for x in range(WIDTH)]


def write_png(path, width, height, pixels):
    """An 8-bit RGB PNG of the given pixels, row by row."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(c for p in pixels[y * width:(y + 1) * width] for c in p)
                    for y in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class Editor:
    def __init__(self, gui, wid, out):
        self.gui, self.wid, self.out, self.count = gui, wid, out, 0
        _, _, w, h = gui.window_geometry(wid)
        self.w, self.h = w - 2 * BORDER, h - TITLE_HEIGHT - 2 * BORDER

    def click(self, point):
        self.gui.click(self.wid, point[0] + BORDER, point[1] + BORDER + TITLE_HEIGHT)

    def shot(self, name):
        self.count += 1
        s = self.gui.screenshot(os.path.join(self.out, "%02d-%s.png" % (self.count, name)), self.wid)
        s.origin = (s.origin[0] + BORDER, s.origin[1] + BORDER + TITLE_HEIGHT)
        return s

    def view_centre(self):
        return SIDE_PANEL + 5 + (self.w - 2 * (SIDE_PANEL + 5)) // 2, self.h // 2

    def shows_test_picture(self, shot):
        cx, cy = self.view_centre()
        return (colour_close(shot.pixel(cx - 30, cy), RED, 16)
                and colour_close(shot.pixel(cx + 30, cy), BLUE, 16))


def main():
    args = script_arguments()

    with tempfile.TemporaryDirectory() as tmp:
        home, pictures = home_with_pictures(tmp)
        saved = os.path.join(tmp, "saved.pictures")
        os.makedirs(saved)
        good = os.path.join(pictures, "halves.png")
        bad = os.path.join(pictures, "notes.jpg")
        write_png(good, WIDTH, HEIGHT, test_pixels())
        with open(bad, "w") as f:
            f.write("not a picture at all\n")

        with GuiSession() as gui:
            gui.start([args.app], env={"HOME": home}, log_path=os.path.join(args.out, "app.log"))
            editor = Editor(gui, gui.wait_for_window(TITLE), args.out)
            check(not editor.shows_test_picture(editor.shot("before-open")), "the start-up picture is shown first")

            # A file that holds no picture: the "Invalid Image" box, and the picture stays.
            editor.click(OPEN_ITEM)
            gui.choose_file(OPEN_TITLE, bad)
            box = gui.wait_for_window("Invalid Image", timeout=10)
            check(bool(box), "a text file named .jpg brings up the \"Invalid Image\" box")
            editor.shot("invalid-image")
            gui.key("Return")
            gui.wait_until(lambda: not gui.find_windows("Invalid Image"), 10, "the box did not close")
            check(not editor.shows_test_picture(editor.shot("after-invalid")), "the previous picture is still shown")

            # The real picture opens and fills the view.
            editor.click(OPEN_ITEM)
            gui.choose_file(OPEN_TITLE, good)
            shown = []
            try:
                gui.wait_until(lambda: shown.append(editor.shot("opened")) or editor.shows_test_picture(shown[-1]), 10)
            except TimeoutError:
                pass
            check(editor.shows_test_picture(shown[-1]), "the opened picture is shown in the main view")

            # Save into a folder whose name has a dot; the file holds exactly the shown picture.
            target = os.path.join(saved, "result.png")
            editor.click(SAVE_ITEM)
            gui.choose_file(SAVE_TITLE, target)
            try:
                gui.wait_until(lambda: os.path.exists(target), 10)
            except TimeoutError:
                pass
            if check(os.path.exists(target), "Save wrote %s" % target):
                with open(target, "rb") as f:
                    check(f.read(8) == b"\x89PNG\r\n\x1a\n", "the saved file is a PNG")
                written = GuiSession.load(target)
                check((written.width, written.height) == (WIDTH, HEIGHT), "the saved picture has the opened size")
                got = [written.pixel(x, y) for y in range(HEIGHT) for x in range(WIDTH)]
                check(got == test_pixels(), "the saved picture has the opened picture's pixels")
            check(sorted(os.listdir(saved)) == ["result.png"], "nothing else was left in the folder")

            # The About box shows and its OK button closes it.
            editor.click(ABOUT_ITEM)
            about = gui.wait_for_window("About", timeout=10)
            editor.shot("about")
            _, _, aw, ah = gui.window_geometry(about)
            gui.click(about, int(aw * 0.1) + 250, ah - 30)   # the "OK" button under the text box
            try:
                gui.wait_until(lambda: not gui.find_windows("About"), 10)
            except TimeoutError:
                pass
            check(not gui.find_windows("About"), "OK closes the About box")
            check(bool(gui.find_windows(TITLE)), "the editor is still running")

    return checks_summary()


if __name__ == "__main__":
    sys.exit(main())
