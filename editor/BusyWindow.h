#pragma once
// Open and Save work on the message thread, which on a large picture takes a noticeable time. For
// as long as a BusyWindow lives:
// - the program's windows have been painted afresh at its start, before the work, so nothing of a
//   file chooser or message box that just closed stays on the screen while the work runs;
// - the wait cursor shows (until the BusyWindow ends, or the mouse moves in a nested message loop).

class BusyWindow
{
public:
    BusyWindow();
    ~BusyWindow();

    BusyWindow (const BusyWindow&) = delete;
    BusyWindow& operator= (const BusyWindow&) = delete;
};
