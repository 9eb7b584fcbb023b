// A test binary is no standalone JUCE application, so JUCE leaves Xlib's default error handler in
// place, and that one ends the process on any X error. Under a bare Xvfb (no window manager) some
// window-manager atoms do not exist and showing an alert window makes the server answer BadAtom,
// which the real program's JUCE handler ignores. This binary ignores X errors the same way.
#include <dlfcn.h>

namespace
{
using XErrorHandler = int (*) (void* display, void* event);
using XSetErrorHandlerFunction = XErrorHandler (*) (XErrorHandler);

int ignoreXError (void*, void*)
{
    return 0;
}

const bool xErrorsTolerated = [] {
    if (auto* xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto setHandler = reinterpret_cast<XSetErrorHandlerFunction> (dlsym (xlib, "XSetErrorHandler")))
            return setHandler (ignoreXError), true;

    return false;
}();
}
