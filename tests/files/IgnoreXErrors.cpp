// JUCE installs its forgiving X error handler only in a standalone application; in a test binary
// Xlib's default handler stays, and it ends the process on the BadAtom error that a bare X server
// (no window manager) answers when an alert window is shown. Ignore X errors as the program does.
#include <dlfcn.h>

namespace
{
using XErrorHandlerFunction = int (*) (void*, void*);
using XSetErrorHandlerFunction = XErrorHandlerFunction (*) (XErrorHandlerFunction);

int ignoreXError (void*, void*)
{
    return 0;
}

[[maybe_unused]] const bool xErrorsIgnored = [] {
    auto* xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    auto* setHandler = xlib != nullptr ? reinterpret_cast<XSetErrorHandlerFunction> (dlsym (xlib, "XSetErrorHandler")) : nullptr;

    if (setHandler != nullptr)
        setHandler (ignoreXError);

    return setHandler != nullptr;
}();
} // namespace
