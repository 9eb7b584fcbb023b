#pragma once
// The mouse pointer as the X server shows it, seen through a connection of the test's own: where it
// is, and the cursor image drawn at it.

#include <vector>

class ScreenCursor
{
public:
    ScreenCursor();
    ~ScreenCursor();

    ScreenCursor (const ScreenCursor&) = delete;
    ScreenCursor& operator= (const ScreenCursor&) = delete;

    // False when no X display (or no XFixes extension) could be reached.
    bool isAvailable() const;

    // Moves the pointer to a position on the screen.
    void moveTo (int x, int y);

    // The cursor image the server draws at the pointer now: its size, hot spot and pixels (waiting up
    // to 2 s for a cursor just put in place to get its image).
    std::vector<unsigned long> shownImage();

    // The image of the X cursor font's watch, which the framework shows as its wait cursor on X11:
    // shown for a moment in a small window of the test's own under the pointer. A cursor theme's
    // watch is animated; with XCURSOR_CORE=1 in the environment both sides get the font's still one.
    std::vector<unsigned long> watchImage();

private:
    void* display = nullptr;
    bool hasXFixes = false;
};
