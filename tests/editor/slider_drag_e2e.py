#!/usr/bin/env python3
"""End-to-end test of dragging the strength slider on a camera-sized picture: starts the built
editor on a private virtual screen, opens a 4000 x 3000 picture through the real file chooser,
selects an effect, holds the slider's knob and drags it across in bursts of pointer moves as a hand
makes them. The knob must reach the pointer soon after each burst (within 1.5 s plus twice what one
click on the slider takes to show its picture here), however many moves a burst holds, and after
the release the main view must show exactly the composition of the last value.

Usage: slider_drag_e2e.py --app build/KelmGlimora --out DIR   (the app's log and pictures go to DIR)
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from gui_driver import (GuiSession, check, checks_summary, colour_close, could_not_run,  # noqa: E402
                        home_with_pictures, script_arguments)
from editor_e2e import GLYPH, TITLE, VIEW, Editor, block_mean, corners  # noqa: E402

OPEN_TITLE = "Please select the image you want to load..."
OPEN_ITEM = (90, 187)                   # content coordinates
PICTURE_W, PICTURE_H = 4000, 3000
# four corner colours blended across the picture: smooth, so that a downscaled view of it is exact
CORNERS = "0,0 #c84628 3999,0 #3c64c8 0,2999 #50b45a 3999,2999 #dcc8a0"
ROW_W = 172                             # a list row beside the list's scroll bar
KNOB_START, KNOB_SPAN = 9 + 12, 130     # in the row: slider at x 9, inset by the knob's size of 12
KNOB_Y = 90                             # the slider's middle, in the row
ROW = 1                                 # "Oxford [2]": a clear change of these colours
CLICK = 131                             # where a click on the slider puts the knob first, in the row
BURSTS = [111, 71, 31]                  # where each burst of pointer moves ends, in the row
STEP = 1                                # pixels per pointer move within a burst

def fitted(view):
    """Where a view draws the whole picture: scaled to fit, centred."""
    vx, vy, vw, vh = view
    scale = min(vw / PICTURE_W, vh / PICTURE_H)
    pw, ph = PICTURE_W * scale, PICTURE_H * scale
    return vx + (vw - pw) / 2, vy + (vh - ph) / 2, pw, ph


def sample_points(rect, n=7):
    """A grid of points inside the picture, leaving out the lower-right corner (the watermark)."""
    x, y, w, h = rect
    points = []
    for i in range(n):
        for j in range(n):
            fx, fy = 0.08 + 0.84 * i / (n - 1), 0.08 + 0.84 * j / (n - 1)
            if not (fx > 0.8 and fy > 0.8):
                points.append((x + fx * w, y + fy * h))
    return points


class DragTest:
    def __init__(self, gui, wid, out):
        self.gui, self.wid = gui, wid
        self.ed = Editor(gui, wid, out)
        self.row = self.ed.row_origin(ROW)
        self.picture = fitted(self.ed.main_view())

    def grab(self, rect):
        """Content rectangle (x, y, w, h) -> a quick picture of it, read in content coordinates."""
        x0, y0, x1, y1 = corners(rect)
        wx, wy = self.ed.at(x0, y0)
        shot = self.gui.grab(self.wid, wx, wy, x1 - x0, y1 - y0)
        shot.origin = (-x0, -y0)
        return shot

    def view_means(self, shot):
        return [block_mean(shot, x, y, 2) for x, y in sample_points(self.picture)]

    def wait_for_view(self, predicate, timeout, what):
        """Grabs the picture until predicate(grab) holds; returns (grab, seconds taken)."""
        start, latest = time.monotonic(), [None]

        def holds():
            latest[0] = self.grab(self.picture)
            return predicate(latest[0])

        self.gui.wait_until(holds, timeout, what, interval=0.05)
        return latest[0], time.monotonic() - start

    def settled_view(self, timeout=60):
        """Grabs the picture until two grabs in a row agree; returns the last."""
        previous = [self.grab(self.picture)]

        def same():
            shot = self.grab(self.picture)
            agree = shot.changed_fraction(previous[0], *corners(self.picture), tolerance=2) == 0.0
            previous[0] = shot
            return agree

        self.gui.wait_until(same, timeout, "the picture never came to rest", interval=0.3)
        return previous[0]

    def knob_x(self):
        """The knob's middle in the row (None when no knob shows): the columns of the slider's
        band that hold the knob colour from top to bottom of the knob."""
        rx, ry = self.row
        band = self.grab((rx, ry + KNOB_Y - 10, ROW_W, 20))
        columns = [x for x in range(ROW_W)
                   if sum(1 for y in range(20) if colour_close(band.pixel(rx + x, ry + KNOB_Y - 10 + y), GLYPH, 24)) >= 6]
        return sum(columns) / len(columns) + 0.5 if columns else None

    def move_pointer(self, xs):
        """Moves the pointer through the row's points xs on the slider's line in one quick burst."""
        args = []
        for x in xs:
            args += ["mousemove", "--window", self.wid, *self.ed.at(self.row[0] + x, self.row[1] + KNOB_Y), "sleep", "0.01"]
        self.gui.xdotool(*args)


def make_picture(path):
    subprocess.run(["convert", "-size", "%dx%d" % (PICTURE_W, PICTURE_H), "xc:", "-sparse-color", "bilinear",
                    CORNERS, "-quality", "95", path], check=True)


def run(args, home, picture_path):
    with GuiSession() as gui:
        gui.start([args.app], env={"HOME": home}, log_path=os.path.join(args.out, "editor.log"))
        wid = gui.wait_for_window(TITLE, timeout=60)
        t = DragTest(gui, wid, args.out)
        cx, cy = t.picture[0] + t.picture[2] / 2, t.picture[1] + t.picture[3] / 2
        t.wait_for_view(lambda s: not colour_close(block_mean(s, cx, cy, 2), VIEW, 4), 60,
                        "the start-up picture never showed")

        # ---- open the large picture through the chooser --------------------------------------
        t.ed.click(*OPEN_ITEM)
        gui.choose_file(OPEN_TITLE, picture_path)
        centre = tuple(sum(c) / 4 for c in zip((0xc8, 0x46, 0x28), (0x3c, 0x64, 0xc8), (0x50, 0xb4, 0x5a), (0xdc, 0xc8, 0xa0)))
        t.wait_for_view(lambda s: colour_close(block_mean(s, cx, cy, 2), centre, 8), 60,
                        "the opened picture never showed")
        source = t.settled_view()
        source_means = t.view_means(source)

        # ---- select the row: the effect at full strength ---------------------------------------
        t.ed.click(t.row[0] + 60, t.row[1] + 160)
        t.wait_for_view(lambda s: s.changed_fraction(source, *corners(t.picture), tolerance=12) > 0.5,
                        60, "selecting a row never changed the picture")
        effect = t.settled_view()
        effect_means = t.view_means(effect)
        full = KNOB_START + KNOB_SPAN
        knob = t.knob_x()
        check(knob is not None and abs(knob - full) <= 2, "the knob shows at 100%% (x %s, expected %d)" % (knob, full))

        # ---- one click on the slider: how long one composition and its painting take here ------
        t.ed.click(t.row[0] + CLICK, t.row[1] + KNOB_Y)
        _, step = t.wait_for_view(lambda s: s.changed_fraction(effect, *corners(t.picture), tolerance=2) > 0.3,
                                  60, "a click on the slider never changed the picture")
        t.settled_view()
        limit = 1.5 + 2.0 * step
        print("one step took %.2f s; the knob may take %.2f s to reach the pointer" % (step, limit))

        # ---- hold the knob and drag it across in bursts -----------------------------------------
        t.move_pointer([CLICK])
        time.sleep(0.1)
        gui.xdotool("mousedown", 1)
        x = CLICK
        for target in BURSTS:
            t.move_pointer(range(x - STEP, target - 1, -STEP))
            x = target
            start, seen = time.monotonic(), [None]

            def knob_there():
                seen[0] = t.knob_x()
                return seen[0] is not None and abs(seen[0] - target) <= 2
            try:
                gui.wait_until(knob_there, limit, "knob", interval=0.05)
                took = time.monotonic() - start
            except TimeoutError:
                took = None
            check(took is not None, "during the drag the knob follows the pointer to x %d within %.1f s (%s)"
                  % (target, limit, "%.2f s" % took if took is not None else "still at %s" % seen[0]))
            gui.screenshot(os.path.join(args.out, "drag-%d.png" % target))
        gui.xdotool("mouseup", 1)

        # ---- at rest: exactly the composition of the last value --------------------------------
        strength = (x - KNOB_START) / KNOB_SPAN
        before = (BURSTS[-2] - KNOB_START) / KNOB_SPAN
        telling = sum(1 for s, e in zip(source_means, effect_means)
                      if max(abs((before - strength) * (b - a)) for a, b in zip(s, e)) > 6)
        check(telling >= 10, "the effect changes the picture enough to tell the last value from the one "
              "before (%d points)" % telling)

        def difference(shot):
            """Worst channel difference between the view and the composition at the last value."""
            return max(abs(p - (a + strength * (b - a)))
                       for seen, s, e in zip(t.view_means(shot), source_means, effect_means)
                       for p, a, b in zip(seen, s, e))
        try:
            t.wait_for_view(lambda s: difference(s) <= 4, 60, "composition")
        except TimeoutError:
            pass
        time.sleep(1.0)
        worst = difference(t.grab(t.picture))
        check(worst <= 4, "the picture at rest is the composition at the last value, %.0f%% (worst channel "
              "difference %.1f)" % (100 * strength, worst))
        knob = t.knob_x()
        check(knob is not None and abs(knob - x) <= 2, "at rest the knob is at x %d (%s)" % (x, knob))
        gui.screenshot(os.path.join(args.out, "at-rest.png"))


def main():
    args = script_arguments()
    with tempfile.TemporaryDirectory() as tmp:
        home, pictures = home_with_pictures(tmp)
        picture_path = os.path.join(pictures, "camera.jpg")
        try:
            make_picture(picture_path)
            run(args, home, picture_path)
        except Exception as e:  # a step that could not run at all
            could_not_run(e)
    return checks_summary()


if __name__ == "__main__":
    sys.exit(main())
