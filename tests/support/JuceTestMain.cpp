// Test entry point: brings up JUCE's GUI subsystem (message manager, desktop) once for the whole
// test binary, so tests can build components, decode images and run the message loop.
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
using XErrorHandlerFunction = int (*) (void*, void*);
using XSetErrorHandlerFunction = XErrorHandlerFunction (*) (XErrorHandlerFunction);

int ignoreXError (void*, void*)
{
    return 0;
}

// JUCE installs its forgiving X error handler only in a running application; in a test binary
// Xlib's default handler stays, and it ends the process on the BadAtom error that a bare X server
// (no window manager) answers when an alert window is shown. Ignore X errors as the program does.
void ignoreXErrors()
{
    auto* xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    auto* setHandler = xlib != nullptr ? reinterpret_cast<XSetErrorHandlerFunction> (dlsym (xlib, "XSetErrorHandler"))
                                       : nullptr;
    if (setHandler != nullptr)
        setHandler (ignoreXError);
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ignoreXErrors();
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
