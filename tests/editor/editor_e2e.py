#!/usr/bin/env python3
"""End-to-end test of the editor window: starts the built editor on a private virtual screen,
drives it with real mouse events and checks from screenshots what a user sees.

Usage: editor_e2e.py --app build/KelmGlimora --startup-picture resources/StartupPicture.jpg --out DIR
The screenshots are kept in DIR.
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from gui_driver import GuiSession, check, checks_summary, colour_close, could_not_run, script_arguments  # noqa: E402

TITLE = "Kelm Glimora & Effects Beta 1.5.4 [Kelm AI Department]"
PANEL = (0x1e, 0x1e, 0x1e)
VIEW = (0x28, 0x28, 0x28)
TITLE_BAR = (0x05, 0x05, 0x05)
GLYPH = (0x9e, 0xa9, 0xbd)
BORDER, TITLE_HEIGHT = 1, 26            # the window's own frame around its content
PICTURE_W, PICTURE_H = 2609, 2431       # the start-up picture
ROW = 180                               # list rows are as high as the list is wide
SCROLL_BAR = 8                          # width of the list's vertical scroll bar
WHEEL_STEP = 0.195                      # JUCE's deltaY for one wheel click under X11

def distance(a, b):
    return sum((x - y) ** 2 for x, y in zip(a, b)) ** 0.5


def luminance(c):
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]


class Editor:
    """The running editor: window-relative points from content coordinates, and screenshots."""

    def __init__(self, gui, wid, out):
        self.gui, self.wid, self.out = gui, wid, out
        _, _, w, h = gui.window_geometry(wid)
        self.w, self.h = w - 2 * BORDER, h - TITLE_HEIGHT - 2 * BORDER   # content size
        self.count = 0

    def at(self, x, y):
        return int(round(x)) + BORDER, int(round(y)) + BORDER + TITLE_HEIGHT

    def shot(self, name, again=False):
        """Saves a screenshot as NN-name.png; again=True replaces the last one of that step."""
        if not again:
            self.count += 1
        s = self.gui.screenshot(os.path.join(self.out, "%02d-%s.png" % (self.count, name)), self.wid)
        s.origin = (s.origin[0] + BORDER, s.origin[1] + BORDER + TITLE_HEIGHT)  # content coordinates
        return s

    def click(self, x, y):
        self.gui.click(self.wid, *self.at(x, y))

    def wait_for_change(self, before, rect, name, timeout=10):
        """Screenshots until the content rectangle (x, y, w, h) differs from `before`; returns the
        last shot."""
        latest = [self.shot(name)]

        def changed():
            latest[:] = [self.shot(name, again=True)]
            return latest[0].changed_fraction(before, *corners(rect), tolerance=12) > 0.002

        try:
            self.gui.wait_until(changed, timeout, "no change in %s" % (rect,), interval=0.2)
        except TimeoutError:
            return latest[0]

        # events may still be on their way (several wheel clicks): wait until two shots agree
        def settled():
            previous = latest[0]
            latest[:] = [self.shot(name, again=True)]
            return latest[0].changed_fraction(previous, *corners(rect), tolerance=4) == 0.0

        try:
            self.gui.wait_until(settled, timeout, "no rest in %s" % (rect,), interval=0.2)
        except TimeoutError:
            pass
        return latest[0]

    # the places the layout gives things, in content coordinates
    def main_view(self):
        return 185, 0, self.w - 370, self.h

    def compare_views(self):
        half = (self.w - 370) // 2
        return (185, 0, half - 1, self.h), (half + 186, 0, half - 1, self.h)

    def row_origin(self, row):
        return self.w - 180, 30 + row * ROW


def corners(rect):
    """(x, y, w, h) -> (x0, y0, x1, y1), whole pixels inside."""
    x, y, w, h = rect
    return int(x + 0.999), int(y + 0.999), int(x + w), int(y + h)


def fitted(view):
    """Where a view draws the start-up picture: scaled to fit, centred."""
    vx, vy, vw, vh = view
    scale = min(vw / PICTURE_W, vh / PICTURE_H)
    pw, ph = PICTURE_W * scale, PICTURE_H * scale
    return vx + (vw - pw) / 2, vy + (vh - ph) / 2, pw, ph


def picture_point(rect, fx, fy):
    x, y, w, h = rect
    return x + fx * w, y + fy * h


def block_mean(shot, x, y, r):
    x, y = int(round(x)), int(round(y))
    return shot.mean(x - r, y - r, x + r + 1, y + r + 1)


def region_mean(shot, rect, fx0, fy0, fx1, fy1):
    """Mean colour of the part (fx0..fx1, fy0..fy1) of a picture drawn at rect."""
    x, y, w, h = rect
    return shot.mean(int(x + fx0 * w), int(y + fy0 * h), int(x + fx1 * w), int(y + fy1 * h))


class Reference:
    """The start-up picture scaled to a given size, for comparing with what a view shows."""

    def __init__(self, path, w, h):
        w, h = int(round(w)), int(round(h))
        data = subprocess.run(["convert", path, "-resize", "%dx%d!" % (w, h), "-depth", "8", "rgb:-"],
                              check=True, stdout=subprocess.PIPE).stdout
        self.w, self.h, self.data = w, h, data

    def mean(self, fx, fy, r):
        cx, cy = int(fx * self.w), int(fy * self.h)
        sums, n = [0, 0, 0], 0
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                i = (y * self.w + x) * 3
                for k in range(3):
                    sums[k] += self.data[i + k]
                n += 1
        return tuple(s / n for s in sums)


def grid(n=7, lo=0.1, hi=0.9):
    return [lo + (hi - lo) * i / (n - 1) for i in range(n)]


def shows_startup_picture(shot, view, picture_path):
    """Mean channel difference between the view's picture and the start-up picture, on a grid."""
    rect = fitted(view)
    ref = Reference(picture_path, rect[2], rect[3])
    diffs = []
    for fy in grid():
        for fx in grid():
            seen = block_mean(shot, *picture_point(rect, fx, fy), 2)
            wanted = ref.mean(fx, fy, 2)
            diffs.append(sum(abs(a - b) for a, b in zip(seen, wanted)) / 3)
    return sum(diffs) / len(diffs)


def dark_fraction(shot, rect, threshold=40):
    x, y, w, h = (int(v) for v in rect)
    dark = sum(1 for yy in range(y, y + h) for xx in range(x, x + w) if luminance(shot.pixel(xx, yy)) < threshold)
    return dark / float(w * h)


def watermark_rect(view):
    """The watermark's area in the result (9/10 of the way, narrowed by 15 pixels each side),
    as it shows in a view of the whole picture."""
    px, py, pw, ph = fitted(view)
    s = pw / PICTURE_W
    ax, ay = 9 * PICTURE_W // 10 + 15, 9 * PICTURE_H // 10
    aw, ah = PICTURE_W // 10 - 30, PICTURE_H // 10
    return px + ax * s + 2, py + ay * s + 2, aw * s - 4, ah * s - 4


def run(args):
    home = tempfile.mkdtemp(prefix="kelm-e2e-home-")
    with GuiSession() as gui:
        proc = gui.start([args.app], env={"HOME": home}, log_path=os.path.join(args.out, "editor.log"))
        wid = gui.wait_for_window(TITLE, timeout=60)
        ed = Editor(gui, wid, args.out)
        view = ed.main_view()
        picture = fitted(view)
        row0 = ed.row_origin(0)

        # ---- start-up --------------------------------------------------------------------------
        ed.shot("startup")

        def ready():
            s = ed.shot("startup", again=True)
            return (not colour_close(block_mean(s, *picture_point(picture, 0.5, 0.5), 2), VIEW, 4)
                    and not colour_close(block_mean(s, row0[0] + 90, row0[1] + 120, 3), PANEL, 4))
        gui.wait_until(ready, 30, "the start-up picture and thumbnails never showed", interval=0.3)
        start = ed.shot("startup", again=True)

        check(colour_close(start.pixel(40, -TITLE_HEIGHT + 4), TITLE_BAR, 4), "title bar is near-black")
        title_text = sum(1 for x in range(ed.w // 2 - 200, ed.w // 2 + 200) for y in range(-22, -5)
                         if colour_close(start.pixel(x, y), GLYPH, 30))
        check(title_text > 60, "title text is drawn in the title colour (%d pixels)" % title_text)
        check(colour_close(start.pixel(10, ed.h - 20), PANEL, 3), "left panel colour")
        check(colour_close(start.pixel(ed.w - 175, ed.h // 2), PANEL, 3)
              or colour_close(start.pixel(row0[0] + 3, row0[1] + 90), PANEL, 3), "list row frame colour")
        check(colour_close(start.pixel(182, ed.h // 2), VIEW, 3), "strip between panel and view")
        check(colour_close(start.pixel(int(picture[0] + picture[2] / 2), int(picture[1] / 2)), VIEW, 3),
              "view background above the picture")
        diff = shows_startup_picture(start, view, args.startup_picture)
        check(diff < 12, "main view shows the start-up picture (mean difference %.1f)" % diff)
        label_rect = (ed.w - 172, 2, 150, 26)
        label_pixels = sum(1 for x in range(label_rect[0], label_rect[0] + label_rect[2])
                           for y in range(2, 28) if colour_close(start.pixel(x, y), GLYPH, 40))
        check(label_pixels > 30, "effect label is drawn (%d pixels)" % label_pixels)
        for r in range(3):
            ox, oy = ed.row_origin(r)
            if oy + 170 < ed.h:
                m = block_mean(start, ox + 90, oy + 120, 6)
                check(not colour_close(m, PANEL, 6), "row %d shows a thumbnail" % r)

        # ---- select row 0 ----------------------------------------------------------------------
        dark_area = (row0[0] + 16, row0[1] + 125, 34, 40)   # left of the percentage, below the slider
        before_dark = start.mean(dark_area[0], dark_area[1], dark_area[0] + dark_area[2], dark_area[1] + dark_area[3])
        ed.click(row0[0] + 60, row0[1] + 160)
        ed.wait_for_change(start, view, "selected")
        selected = ed.wait_for_change(start, label_rect, "selected-label")
        after_dark = selected.mean(dark_area[0], dark_area[1], dark_area[0] + dark_area[2], dark_area[1] + dark_area[3])
        expected_dark = tuple(0.5 * c + 15 for c in before_dark)
        check(distance(after_dark, expected_dark) < 12,
              "selected row is darkened by half (%s -> %s)" % (fmt(before_dark), fmt(after_dark)))
        check(selected.changed_fraction(start, *corners(label_rect), tolerance=30) > 0.003, "effect label changed")

        # the main view now shows what the row's thumbnail shows: compare the square's lower part
        row_w = ROW - SCROLL_BAR  # twenty rows never fit, so the list shows its scroll bar
        xoff = 5 + (row_w - 10 - 170) / 2
        tx0, tx1, ty0, ty1 = 20, row_w - 20, 70, 160
        thumb = start.mean(row0[0] + tx0, row0[1] + ty0, row0[0] + tx1, row0[1] + ty1)
        sq0 = (PICTURE_W - PICTURE_H) / 2 / PICTURE_W
        sq = PICTURE_H / PICTURE_W
        fx0, fx1 = sq0 + sq * (tx0 - xoff) / 170, sq0 + sq * (tx1 - xoff) / 170
        fy0, fy1 = (ty0 - 5) / 170, (ty1 - 5) / 170
        view_effect = region_mean(selected, picture, fx0, fy0, fx1, fy1)
        view_start = region_mean(start, picture, fx0, fy0, fx1, fy1)
        check(distance(view_start, thumb) > 30, "the chosen effect changes the picture visibly")
        check(distance(view_effect, thumb) < 20,
              "main view shows the chosen effect (view %s, thumbnail %s)" % (fmt(view_effect), fmt(thumb)))
        check(selected.changed_fraction(start, *corners(picture), tolerance=20) > 0.5,
              "most of the main view changed")

        # ---- slider to about 30 % --------------------------------------------------------------
        slider_y = row0[1] + 90
        ed.click(row0[0] + 9 + 0.3 * (row_w - 18), slider_y)
        weaker = ed.wait_for_change(selected, view, "strength30")
        view_weaker = region_mean(weaker, picture, fx0, fy0, fx1, fy1)
        share = distance(view_weaker, view_start) / max(1.0, distance(view_effect, view_start))
        check(0.1 < share < 0.55, "view follows the slider to a weaker effect (%.2f of the full change)" % share)
        check(weaker.changed_fraction(selected, row0[0], row0[1] + 120, row0[0] + row_w, row0[1] + 180, 30) > 0.003,
              "percentage below the slider changed")

        # ---- wheel zoom ------------------------------------------------------------------------
        gui.wheel(wid, *ed.at(*picture_point(picture, 0.5, 0.5)), clicks=3)
        zoomed = ed.wait_for_change(weaker, view, "zoomed")
        z = 3 * WHEEL_STEP
        matched, unmatched = [], []
        for fy in grid(6, 0.15, 0.85):
            for fx in grid(6, 0.15, 0.85):
                seen = block_mean(zoomed, *picture_point(picture, fx, fy), 4)
                wanted = block_mean(weaker, *picture_point(picture, 0.45 * z + fx * (1 - z), 0.45 * z + fy * (1 - z)), 2)
                same_place = block_mean(weaker, *picture_point(picture, fx, fy), 4)
                matched.append(distance(seen, wanted))
                unmatched.append(distance(seen, same_place))
        m, u = sum(matched) / len(matched), sum(unmatched) / len(unmatched)
        check(m < 18 and m < 0.6 * u, "wheel zooms the view into the picture (%.1f vs unzoomed %.1f)" % (m, u))

        # ---- compare on and off ----------------------------------------------------------------
        left, right = ed.compare_views()
        ed.click(80, 337)
        compared = ed.wait_for_change(zoomed, view, "compare")
        diff = shows_startup_picture(compared, left, args.startup_picture)
        check(diff < 12, "left compare view shows the source whole (mean difference %.1f)" % diff)
        lp, rp = fitted(left), fitted(right)
        diffs = [distance(block_mean(compared, *picture_point(lp, fx, fy), 2),
                          block_mean(compared, *picture_point(rp, fx, fy), 2)) for fx in grid() for fy in grid()]
        check(sum(diffs) / len(diffs) > 10, "right compare view shows the result, unlike the source")
        mid = int(lp[1] + lp[3] / 2)
        gap = left[0] + left[2]
        check(all(colour_close(compared.pixel(x, mid), VIEW, 6) for x in (gap, gap + 1)),
              "two-pixel strip between the compare views")
        ed.click(80, 337)
        single = ed.wait_for_change(compared, view, "single")
        check(single.changed_fraction(weaker, *corners(picture), tolerance=12) < 0.02,
              "compare off shows the result whole in the main view again")

        # ---- watermark off and on at full strength ---------------------------------------------
        ed.click(row0[0] + row_w - 11, slider_y)
        full = ed.wait_for_change(single, view, "strength100")
        mark = watermark_rect(view)
        on = dark_fraction(full, mark)
        ed.click(80, 372)
        off_shot = ed.wait_for_change(full, mark, "watermark-off")
        off = dark_fraction(off_shot, mark)
        ed.click(80, 372)
        on_shot = ed.wait_for_change(off_shot, mark, "watermark-on")
        on_again = dark_fraction(on_shot, mark)
        check(on > 0.15, "dark logo in the lower-right corner of the result (%.2f dark)" % on)
        check(off < on / 3, "watermark off removes it (%.2f dark)" % off)
        check(abs(on_again - on) < 0.05, "watermark on brings it back (%.2f dark)" % on_again)

        # ---- close -----------------------------------------------------------------------------
        close_x = find_close_button(gui, wid)
        check(close_x is not None, "close button found on the title bar")
        if close_x is not None:
            gui.click(wid, close_x, BORDER + TITLE_HEIGHT // 2)
            try:
                status = gui.wait_exit(proc, timeout=20)
            except TimeoutError:
                status = None
            check(status == 0, "closing the window ends the process with status 0 (got %s)" % status)


def find_close_button(gui, wid):
    """The x of the close glyph: the right-most glyph-coloured pixel in the title bar."""
    x0, y0, w, h = gui.window_geometry(wid)
    s = gui.screenshot(os.path.join(tempfile.gettempdir(), "kelm-e2e-title-%d.png" % os.getpid()), wid)
    for x in range(w - 2, w - 80, -1):
        if any(colour_close(s.pixel(x, y), GLYPH, 50) for y in range(BORDER + 6, BORDER + TITLE_HEIGHT - 6)):
            return x - 5
    return None


def fmt(c):
    return "(%d, %d, %d)" % tuple(int(v) for v in c)


def main():
    args = script_arguments("--startup-picture")
    try:
        run(args)
    except Exception as e:  # a step that could not run at all
        could_not_run(e)
    return checks_summary(args.out)


if __name__ == "__main__":
    sys.exit(main())
