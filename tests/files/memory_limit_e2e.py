#!/usr/bin/env python3
"""End-to-end test of Open when memory runs short: starts the built editor on a private virtual
screen, lowers its address-space limit (prlimit) to what it has mapped plus a headroom, and opens
an 8000 x 6000 JPEG through the real file chooser.

- With 300 MB to spare (less than the editor's copies of the picture need) the editor says so in
  the "Invalid Image" box, keeps running, and after the box is closed still shows its old picture.
- With 2500 MB to spare the picture opens and is shown. With the limit then lowered to 60 MB to
  spare (less than one more copy of the picture), choosing an effect says "Not Enough Memory" and
  leaves the picture, the effect label and the list as they were; a Save as JPEG says "Could Not
  Save" and writes no file; the editor keeps running.

Usage: memory_limit_e2e.py --app build/KelmGlimora --out DIR   (screenshots and logs in DIR)
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from gui_driver import (GuiSession, check, checks_summary, colour_close, could_not_run,  # noqa: E402
                        home_with_pictures, script_arguments)
from files_e2e import (BORDER, OPEN_ITEM, OPEN_TITLE, SAVE_ITEM, SAVE_TITLE, SIDE_PANEL, TITLE,  # noqa: E402
                       TITLE_HEIGHT)

INVALID_TITLE = "Invalid Image"
MEMORY_TITLE = "Not Enough Memory"
SAVE_FAILED_TITLE = "Could Not Save"
ROW = 180                             # list rows are as high as the list is wide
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
            opened(args, home, picture, pictures)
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


def opened(args, home, picture, folder):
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
        if shown:
            refused_after_open(gui, proc, shot, view, folder)

    run_open(args, home, picture, 2500, outcome)


def box_was_shown(gui, shot, title, what):
    """Checks that the box titled `title` comes up (a screenshot of it is kept), then closes it."""
    try:
        gui.wait_for_window(title, timeout=60)
        shown = True
    except TimeoutError:
        shown = False
    check(shown, "%s says \"%s\"" % (what, title))
    if shown:
        shot(title.lower().replace(" ", "-"))
        gui.key("Return")
        gui.wait_for_no_window(title, timeout=10)


def settled_shot(gui, shot, step, area):
    """A screenshot taken once `area` has stopped changing (the window repaints what a closed box
    covered, and a new picture's views and rows, a moment after the X server says so)."""
    last = [shot(step)]

    def still():
        now = shot(step)
        settled = now.changed_fraction(last[0], *area, tolerance=8) == 0.0
        last[0] = now
        return settled
    try:
        gui.wait_until(still, 10, "the window kept changing", interval=0.3)
    except TimeoutError:
        pass
    return last[0]


def refused_after_open(gui, proc, shot, view, folder):
    """With the picture open, too little memory for another copy of it: an effect choice and a Save."""
    wid = gui.wait_for_window(TITLE)
    _, _, w, _ = gui.window_geometry(wid)
    label = (w - BORDER - 172, TITLE_HEIGHT + 2, w - BORDER - 20, TITLE_HEIGHT + 28)
    row = (w - BORDER - SIDE_PANEL, TITLE_HEIGHT + 30 + ROW, w - BORDER - 20, TITLE_HEIGHT + 30 + 2 * ROW)
    limit_address_space(proc.pid, 60)
    before = settled_shot(gui, shot, "limited", view)

    gui.click(wid, row[0] + 60, row[1] + 160)
    box_was_shown(gui, shot, MEMORY_TITLE, "choosing an effect without memory")
    after = settled_shot(gui, shot, "after-effect-refused", view)
    for what, area in (("the picture", view), ("the effect label", label), ("the chosen row", row)):
        changed = after.changed_fraction(before, *area, tolerance=8)
        check(changed < 0.01, "after the refused effect %s is as before (%.1f %% changed)" % (what, 100 * changed))

    target = os.path.join(folder, "saved-without-memory.jpg")
    gui.click(wid, BORDER + SAVE_ITEM[0], TITLE_HEIGHT + SAVE_ITEM[1])
    gui.choose_file(SAVE_TITLE, target)
    box_was_shown(gui, shot, SAVE_FAILED_TITLE, "a Save without memory")
    check(not [n for n in os.listdir(folder) if n.startswith("saved-without-memory")],
          "the refused Save leaves no file behind")
    check(proc.poll() is None, "the editor keeps running after both refusals (exit status %s)" % proc.poll())


if __name__ == "__main__":
    sys.exit(main())
