#!/usr/bin/env python3
"""End-to-end test of Open when memory runs short: starts the built editor on a private virtual
screen, lowers its address-space limit (prlimit) to what it has mapped plus a headroom, and opens
an 8000 x 6000 JPEG through the real file chooser.

- With 300 MB to spare (less than the editor's copies of the picture need) the editor says so in
  the "Invalid Image" box, keeps running, and after the box is closed still shows its old picture.
- With 2500 MB to spare the picture opens and is shown.

Usage: memory_limit_e2e.py --app build/KelmGlimora --out DIR   (screenshots and logs in DIR)
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from gui_driver import (GuiSession, check, checks_summary, colour_close, could_not_run,  # noqa: E402
                        home_with_pictures, script_arguments)
from files_e2e import BORDER, OPEN_ITEM, OPEN_TITLE, SIDE_PANEL, TITLE, TITLE_HEIGHT  # noqa: E402

INVALID_TITLE = "Invalid Image"
VIEW = (0x28, 0x28, 0x28)


def address_space_in_use(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024
    raise RuntimeError("no VmSize for process %d" % pid)


def limit_address_space(pid, headroom_mb):
    limit = address_space_in_use(pid) + headroom_mb * 1024 * 1024
    subprocess.run(["prlimit", "--pid", str(pid), "--as=%d:" % limit], check=True, timeout=10)


def main():
    args = script_arguments()
    with tempfile.TemporaryDirectory() as tmp:
        home, pictures = home_with_pictures(tmp)
        picture = os.path.join(pictures, "camera.jpg")
        subprocess.run(["convert", "-size", "8000x6000", "gradient:orange-navy", "-quality", "85", picture],
                       check=True, timeout=120)

        try:
            refused(args, home, picture)
            opened(args, home, picture)
        except Exception as error:  # noqa: BLE001 - any failure to run counts as a failed check
            could_not_run(error)

    return checks_summary(args.out)


def run_open(args, home, picture, headroom_mb, check_outcome):
    name = "headroom-%d" % headroom_mb
    with GuiSession() as gui:
        proc = gui.start([args.app], env={"HOME": home}, log_path=os.path.join(args.out, name + ".log"))
        wid = gui.wait_for_window(TITLE, timeout=60)
        _, _, w, h = gui.window_geometry(wid)
        view = (BORDER + SIDE_PANEL + 5, TITLE_HEIGHT, w - BORDER - SIDE_PANEL - 5, h - BORDER)
        centre = ((view[0] + view[2]) // 2, (view[1] + view[3]) // 2)

        def shot(step):
            return gui.screenshot(os.path.join(args.out, "%s-%s.png" % (name, step)), wid)

        gui.wait_until(lambda: not colour_close(shot("startup").pixel(*centre), VIEW, 4), 60,
                       "the start-up picture never showed", interval=0.3)
        before = shot("before")

        limit_address_space(proc.pid, headroom_mb)
        gui.click(wid, BORDER + OPEN_ITEM[0], TITLE_HEIGHT + OPEN_ITEM[1])
        gui.choose_file(OPEN_TITLE, picture)
        check_outcome(gui, proc, before, shot, view)


def refused(args, home, picture):
    def outcome(gui, proc, before, shot, view):
        try:
            gui.wait_for_window(INVALID_TITLE, timeout=60)
            shown = True
        except TimeoutError:
            shown = False
        check(shown, "with 300 MB to spare, Open shows the \"Invalid Image\" box")
        check(proc.poll() is None, "the editor keeps running (exit status %s)" % proc.poll())
        if not shown:
            return
        shot("message")
        gui.key("Return")
        gui.wait_for_no_window(INVALID_TITLE, timeout=10)
        after = shot("after")
        changed = after.changed_fraction(before, *view, tolerance=8)
        check(proc.poll() is None and changed < 0.01,
              "after the box the editor still shows its old picture (%.1f %% of the view changed)" % (100 * changed))

    run_open(args, home, picture, 300, outcome)


def opened(args, home, picture):
    def outcome(gui, proc, before, shot, view):
        def shows_new_picture():
            return shot("opened").changed_fraction(before, *view, tolerance=24) > 0.5
        try:
            gui.wait_until(shows_new_picture, 60, "the new picture never showed", interval=0.5)
            shown = True
        except TimeoutError:
            shown = False
        check(shown and not gui.find_windows(INVALID_TITLE), "with 2500 MB to spare, the picture opens and is shown")
        check(proc.poll() is None, "the editor keeps running (exit status %s)" % proc.poll())

    run_open(args, home, picture, 2500, outcome)


if __name__ == "__main__":
    sys.exit(main())
