#!/usr/bin/env python3
"""End-to-end test of the left panel's items and of what Open leaves behind: starts the built
editor on private virtual screens and drives it with real mouse events and its real file chooser.

- A right-click on an item, or a left press dragged off an item and released elsewhere, opens
  nothing; a left click opens the item's dialog.
- After zooming the start-up picture with the wheel, a newly opened picture behaves as a fresh one:
  a drag shows it whole, the next wheel step zooms it by one step, a drag after that moves the
  region by the drag. Checked on the screen's pixels against the picture's known colours.
- The window's first bounds: as specified on a 1920 x 1080 screen, inside a 1366 x 768 screen.

Usage: items_and_fresh_open_e2e.py --app build/KelmGlimora --out DIR   (screenshots and logs in DIR)
"""

import os
import struct
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gui_driver import (GuiSession, check, checks_summary, colour_close, could_not_run,  # noqa: E402
                        home_with_pictures, script_arguments)
from files_e2e import (BORDER, OPEN_ITEM, OPEN_TITLE, SAVE_ITEM, SAVE_TITLE, ABOUT_ITEM, SIDE_PANEL,  # noqa: E402
                       TITLE, TITLE_HEIGHT)

FEEDBACK_ITEM = (90, 487)
FEEDBACK_TITLE = "Please Send the feedback."
VIEW = (0x28, 0x28, 0x28)
GRADIENT_W, GRADIENT_H = 1600, 1200   # the picture opened after zooming: larger than the old view window
WHEEL_STEP = 0.195                    # JUCE's deltaY for one wheel click under X11
NOTHING_OPENS_WAIT = 2.0              # seconds a dialog is given to appear before "nothing opened" holds

def gradient_colour(x, y):
    """The colour of picture pixel (x, y): red grows to the right, green downwards."""
    return (x * 255 // (GRADIENT_W - 1), y * 255 // (GRADIENT_H - 1), 96)


def write_gradient_png(path):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    reds = bytes(gradient_colour(x, 0)[0] for x in range(GRADIENT_W))
    rows = bytearray()
    for y in range(GRADIENT_H):
        green = gradient_colour(0, y)[1]
        row = bytearray(3 * GRADIENT_W)
        row[0::3] = reds
        row[1::3] = bytes([green]) * GRADIENT_W
        row[2::3] = bytes([96]) * GRADIENT_W
        rows += b"\0" + row
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n"
                + chunk(b"IHDR", struct.pack(">IIBBBBB", GRADIENT_W, GRADIENT_H, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(bytes(rows))) + chunk(b"IEND", b""))


def zoom_crop(zoom, w, h):
    """The region a view shows at a zoom reached by wheel steps from a fresh view: (x, y, w, h),
    in picture pixels (a little left of and above the centre)."""
    return (zoom * 0.45 * w, zoom * 0.45 * h, (1 - zoom) * w, (1 - zoom) * h)


def dragged(crop, dx, dy, w, h):
    """The region after a drag by (dx, dy) view pixels: the picture follows the pointer."""
    x, y, cw, ch = crop
    x = min(max(0.0, x - dx), w - cw)
    y = min(max(0.0, y - dy), h - ch)
    return (x, y, cw, ch)


def whole(cw, ch):
    return (0.0, 0.0, float(cw), float(ch))


class Editor:
    def __init__(self, gui, wid, out):
        self.gui, self.wid, self.out, self.count = gui, wid, out, 0
        _, _, w, h = gui.window_geometry(wid)
        self.w, self.h = w - 2 * BORDER, h - TITLE_HEIGHT - 2 * BORDER

    def at(self, x, y):
        return int(round(x)) + BORDER, int(round(y)) + BORDER + TITLE_HEIGHT

    def click(self, point):
        self.gui.click(self.wid, *self.at(*point))

    def shot(self, name):
        self.count += 1
        s = self.gui.screenshot(os.path.join(self.out, "%02d-%s.png" % (self.count, name)), self.wid)
        s.origin = (s.origin[0] + BORDER, s.origin[1] + BORDER + TITLE_HEIGHT)
        return s

    def view(self):
        return SIDE_PANEL + 5, 0, self.w - 2 * (SIDE_PANEL + 5), self.h

    def view_centre(self):
        x, y, w, h = self.view()
        return x + w // 2, y + h // 2

    def drawn_rect(self, crop_w, crop_h):
        """Where the view draws a region of crop_w x crop_h: fitted and centred."""
        vx, vy, vw, vh = self.view()
        scale = min(vw / crop_w, vh / crop_h)
        return vx + (vw - crop_w * scale) / 2, vy + (vh - crop_h * scale) / 2, crop_w * scale, crop_h * scale

    def difference_from(self, shot, crop):
        """Mean channel difference between the view and the gradient's region `crop`, on a grid."""
        rx, ry, rw, rh = self.drawn_rect(crop[2], crop[3])
        diffs = []
        for fy in (0.1, 0.26, 0.42, 0.58, 0.74, 0.9):
            for fx in (0.1, 0.26, 0.42, 0.58, 0.74, 0.9):
                sx, sy = int(rx + fx * rw), int(ry + fy * rh)
                seen = shot.mean(sx - 1, sy - 1, sx + 2, sy + 2)
                want = gradient_colour(int(crop[0] + fx * crop[2]), int(crop[1] + fy * crop[3]))
                diffs.append(sum(abs(a - b) for a, b in zip(seen, want)) / 3)
        return sum(diffs) / len(diffs)

    def wait_for_picture(self, name, crop, timeout=10):
        """Screenshots until the view shows `crop` of the gradient; returns the last difference."""
        diff = [None]

        def shows():
            diff[0] = self.difference_from(self.shot(name), crop)
            return diff[0] < 4
        try:
            self.gui.wait_until(shows, timeout, "the view never showed %s" % (crop,), interval=0.3)
        except TimeoutError:
            pass
        return diff[0]

    def drag_in_view(self, dx, dy):
        cx, cy = self.view_centre()
        self.gui.drag(self.wid, *self.at(cx, cy), *self.at(cx + dx, cy + dy), steps=8)


def fmt(crop):
    return "(%.0f, %.0f, %.0f, %.0f)" % crop


def expect_nothing_opens(gui, title, what):
    """Waits a little for a window titled `title`; it must not appear. One that does is closed."""
    deadline = time.monotonic() + NOTHING_OPENS_WAIT
    while time.monotonic() < deadline and not gui.find_windows(title):
        time.sleep(0.2)
    opened = bool(gui.find_windows(title))
    check(not opened, "%s opens nothing" % what)
    if opened:
        gui.key("Escape")
        gui.wait_for_no_window(title, timeout=10)


def wait_for_startup_picture(gui, editor):
    def shown():
        s = editor.shot("startup")
        return not colour_close(s.pixel(*editor.view_centre()), VIEW, 4)
    gui.wait_until(shown, 60, "the start-up picture never showed", interval=0.3)


def items_and_fresh_open(args, home, gradient):
    with GuiSession() as gui:
        gui.start([args.app], env={"HOME": home}, log_path=os.path.join(args.out, "app.log"))
        wid = gui.wait_for_window(TITLE, timeout=60)
        check(gui.window_geometry(wid) == (192, 108, 1000, 702),
              "on a 1920 x 1080 screen the window opens at 192,108, 1000 x 702 (got %s)" % (gui.window_geometry(wid),))
        editor = Editor(gui, wid, args.out)
        wait_for_startup_picture(gui, editor)

        # ---- zoom the start-up picture, then open another one ------------------------------------
        at = editor.at
        before_zoom = editor.shot("before-zoom")
        gui.wheel(wid, *at(*editor.view_centre()), clicks=3)
        x0, y0, vw, vh = editor.view()
        gui.wait_until(lambda: editor.shot("zoomed").changed_fraction(before_zoom, x0, y0, x0 + vw, y0 + vh, 12) > 0.2,
                       10, "three wheel steps did not zoom the start-up picture", interval=0.3)

        editor.click(OPEN_ITEM)   # a left click does open the chooser
        gui.choose_file(OPEN_TITLE, gradient)
        full = whole(GRADIENT_W, GRADIENT_H)
        diff = editor.wait_for_picture("opened", full)
        check(diff < 4, "the opened picture is shown whole (mean difference %.1f)" % diff)

        # A drag before any wheel step moves nothing on a fresh picture.
        editor.drag_in_view(40, 30)
        time.sleep(0.5)
        after_drag = editor.shot("dragged-unzoomed")
        diff = editor.difference_from(after_drag, full)
        old_window = dragged(zoom_crop(3 * WHEEL_STEP, 2609, 2431), 40, 30, GRADIENT_W, GRADIENT_H)
        check(diff < 4, "a drag on the new picture leaves it whole (mean difference %.1f; %.1f from the old "
              "view window %s)" % (diff, editor.difference_from(after_drag, old_window), fmt(old_window)))

        # The next wheel step zooms by one step, not on from the old zoom.
        one_step = zoom_crop(WHEEL_STEP, GRADIENT_W, GRADIENT_H)
        gui.wheel(wid, *at(*editor.view_centre()), clicks=1)
        diff = editor.wait_for_picture("one-wheel-step", one_step)
        shot = editor.shot("one-wheel-step")
        four_steps = zoom_crop(4 * WHEEL_STEP, GRADIENT_W, GRADIENT_H)
        check(diff < 4 and diff < 0.5 * editor.difference_from(shot, full),
              "one wheel step shows the region %s (mean difference %.1f; %.1f from the whole picture, "
              "%.1f from four steps' region)" % (fmt(one_step), diff, editor.difference_from(shot, full),
                                                 editor.difference_from(shot, four_steps)))

        # A drag then moves that region with the pointer, one view pixel to one picture pixel.
        moved = dragged(one_step, -120, -90, GRADIENT_W, GRADIENT_H)
        editor.drag_in_view(-120, -90)
        diff = editor.wait_for_picture("dragged-zoomed", moved)
        shot = editor.shot("dragged-zoomed")
        check(diff < 4 and diff < 0.5 * editor.difference_from(shot, one_step),
              "a drag moves the region to %s (mean difference %.1f; %.1f from the region before)"
              % (fmt(moved), diff, editor.difference_from(shot, one_step)))

        # ---- items act only on a left press released over them ----------------------------------
        gui.click(wid, *at(*OPEN_ITEM), button=3)
        expect_nothing_opens(gui, OPEN_TITLE, "a right-click on Open")
        gui.click(wid, *at(*ABOUT_ITEM), button=3)
        expect_nothing_opens(gui, "About", "a right-click on About")
        gui.drag(wid, *at(*SAVE_ITEM), *at(*editor.view_centre()))
        expect_nothing_opens(gui, SAVE_TITLE, "a press on Save dragged off into the picture")
        gui.drag(wid, *at(*OPEN_ITEM), *at(OPEN_ITEM[0], OPEN_ITEM[1] - 60))
        expect_nothing_opens(gui, OPEN_TITLE, "a press on Open dragged off upwards")
        gui.drag(wid, *at(*FEEDBACK_ITEM), *at(90, 600))
        expect_nothing_opens(gui, FEEDBACK_TITLE, "a press on Feedback dragged off down the panel")
        check(bool(gui.find_windows(TITLE)), "the editor is still running")


def window_on_a_small_screen(args, home, gradient):
    with GuiSession(1366, 768) as gui:
        gui.start([args.app], env={"HOME": home}, log_path=os.path.join(args.out, "app-1366x768.log"))
        wid = gui.wait_for_window(TITLE, timeout=60)
        editor = Editor(gui, wid, args.out)
        wait_for_startup_picture(gui, editor)
        x, y, w, h = gui.window_geometry(wid)
        check(x >= 0 and y >= 0 and x + w <= 1366 and y + h <= 768,
              "on a 1366 x 768 screen the whole window is on the screen (%d,%d, %d x %d)" % (x, y, w, h))
        check((w, h) == (1000, 700), "and keeps its size of 1000 x 700 (%d x %d)" % (w, h))
        editor.shot("small-screen")


def main():
    args = script_arguments()

    with tempfile.TemporaryDirectory() as tmp:
        home, pictures = home_with_pictures(tmp)
        gradient = os.path.join(pictures, "gradient.png")
        write_gradient_png(gradient)
        for step in (items_and_fresh_open, window_on_a_small_screen):
            try:
                step(args, home, gradient)
            except Exception as e:  # a step that could not run at all
                check(False, "%s: %s: %s" % (step.__name__, type(e).__name__, e))

    return checks_summary(args.out)


if __name__ == "__main__":
    sys.exit(main())
