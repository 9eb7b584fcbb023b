/*
 * Opens an X connection of its own at construction, records whether the XFixes extension is there,
 * and closes the connection at destruction. Callers check isAvailable first, since the other
 * methods use the display without testing it. moveTo warps the pointer and waits for the server to
 * act on it. shownImage polls XFixes for the cursor image until it is no longer a serial-0
 * placeholder and flattens it into one vector. watchImage maps a small override-redirect window
 * carrying the font's watch cursor under the pointer, reads the image through shownImage, then
 * removes the window and the cursor.
 */
#include "ScreenCursor.h"

#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

#include <unistd.h>

namespace
{
Display* asDisplay (void* display)
{
    return static_cast<Display*> (display);
}
} // namespace

ScreenCursor::ScreenCursor() : display (XOpenDisplay (nullptr))
{
    int eventBase = 0, errorBase = 0;
    // The && keeps XFixesQueryExtension from being called when XOpenDisplay failed.
    hasXFixes = display != nullptr && XFixesQueryExtension (asDisplay (display), &eventBase, &errorBase);
}

ScreenCursor::~ScreenCursor()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

bool ScreenCursor::isAvailable() const
{
    return hasXFixes;
}

void ScreenCursor::moveTo (int x, int y)
{
    auto* d = asDisplay (display);
    // With no source window and the root as destination, x and y are absolute screen coordinates;
    // XSync returns only once the server has moved the pointer, so a read right after sees the new
    // position.
    XWarpPointer (d, 0, DefaultRootWindow (d), 0, 0, 0, 0, x, y);
    XSync (d, False);
}

std::vector<unsigned long> ScreenCursor::shownImage()
{
    std::vector<unsigned long> image;
    XFixesCursorImage* cursor = nullptr;

    // A cursor just put in place may read for a moment as a blank placeholder of serial 0, until
    // the server has made its image.
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        // Each retry frees the image of the previous attempt before fetching a new one.
        if (cursor != nullptr)
            XFree (cursor);

        cursor = XFixesGetCursorImage (asDisplay (display));

        // At most 200 tries of 10 ms each, which gives the 2 s limit.
        if (cursor == nullptr || cursor->cursor_serial != 0)
            break;

        usleep (10000);
    }

    if (cursor == nullptr)
        return image;

    // Layout is width, height, hot spot x, hot spot y, then width*height pixels row by row; a
    // 16x16 cursor gives 4 + 256 = 260 entries.
    image = { cursor->width, cursor->height, cursor->xhot, cursor->yhot };
    image.insert (image.end(), cursor->pixels, cursor->pixels + (std::size_t) cursor->width * cursor->height);
    XFree (cursor);
    return image;
}

std::vector<unsigned long> ScreenCursor::watchImage()
{
    auto* d = asDisplay (display);
    const auto root = DefaultRootWindow (d);

    Window pointerRoot = 0, child = 0;
    int x = 0, y = 0, inChildX = 0, inChildY = 0;
    unsigned int buttons = 0;
    XQueryPointer (d, root, &pointerRoot, &child, &x, &y, &inChildX, &inChildY, &buttons);

    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    // An 8x8 window at (x-4, y-4) covers the pointer's position, and override_redirect keeps a
    // window manager from moving or decorating it.
    const auto window = XCreateWindow (d, root, x - 4, y - 4, 8, 8, 0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect, &attributes);
    const auto watch = XCreateFontCursor (d, XC_watch);
    XDefineCursor (d, window, watch);
    XMapRaised (d, window);
    XSync (d, False);

    auto image = shownImage();

    XDestroyWindow (d, window);
    XFreeCursor (d, watch);
    XSync (d, False);
    return image;
}
