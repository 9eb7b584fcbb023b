#!/usr/bin/env python3
"""Start-up time of the editor: from process start to its window being shown, and to the window
showing the start-up picture in the main view and thumbnails in the effect list (all twenty
thumbnails are made before the window is shown). Each run uses a fresh private virtual screen.

Usage: startup_bench.py --app build/KelmGlimora [--runs 5]
       startup_bench.py --app before/KelmGlimora --app after/KelmGlimora [--runs 15]

With two apps the runs alternate between them (so both meet the same load on the machine), and the
medians of the second app are also printed as ratios to those of the first.
"""

import argparse
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
from gui_driver import GuiSession, colour_close  # noqa: E402

TITLE = "Kelm Glimora & Effects Beta 1.5.4 [Kelm AI Department]"
PANEL, VIEW = (0x1e, 0x1e, 0x1e), (0x28, 0x28, 0x28)


def one_run(app, shot_path):
    with GuiSession() as gui, tempfile.TemporaryDirectory() as home:
        t0 = time.monotonic()
        gui.start([app], env={"HOME": home})
        gui.wait_until(lambda: gui.find_windows(TITLE), 60, "no window", interval=0.01)
        shown = time.monotonic() - t0
        wid = gui.find_windows(TITLE)[0]
        _, _, w, h = gui.window_geometry(wid)
        centre = (1 + 185 + (w - 2 - 370) // 2, 27 + (h - 28) // 2)
        thumbnail = (1 + w - 2 - 180 + 90, 27 + 30 + 120)

        taken = []

        def painted():
            taken.append(time.monotonic())  # the picture was on screen by the time this shot began
            s = gui.screenshot(shot_path, wid)
            return (not colour_close(s.pixel(*centre), VIEW, 4)
                    and not colour_close(s.pixel(*centre), (0, 0, 0), 4)
                    and not colour_close(s.pixel(*thumbnail), PANEL, 4))

        gui.wait_until(painted, 60, "picture never shown", interval=0.0)
        return shown, taken[-1] - t0, len(taken)


def summary(results):
    shown = [r[0] for r in results]
    painted = [r[1] for r in results]
    print("runs: %d" % len(results))
    print("window shown:            median %.3f s (min %.3f, max %.3f)" % (statistics.median(shown), min(shown), max(shown)))
    print("picture and thumbnails:  median %.3f s (min %.3f, max %.3f), screenshots per run: %s"
          % (statistics.median(painted), min(painted), max(painted), [r[2] for r in results]))
    return statistics.median(shown), statistics.median(painted)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True, action="append", help="the editor; give it twice to compare two builds")
    parser.add_argument("--runs", type=int, default=5, help="runs of each app")
    args = parser.parse_args()
    if len(args.app) > 2:
        parser.error("at most two apps")
    shot = os.path.join(tempfile.gettempdir(), "kelm-startup-bench-%d.png" % os.getpid())
    results = {app: [] for app in args.app}
    for _ in range(args.runs):
        for app in args.app:
            results[app].append(one_run(app, shot))
    if os.path.exists(shot):
        os.remove(shot)
    medians = []
    for app in args.app:
        if len(args.app) > 1:
            print("\n%s" % app)
        medians.append(summary(results[app]))
    if len(medians) == 2:
        print("\nsecond app / first app (medians):")
        print("window shown:            %.2f" % (medians[1][0] / medians[0][0]))
        print("picture and thumbnails:  %.2f" % (medians[1][1] / medians[0][1]))


if __name__ == "__main__":
    main()
