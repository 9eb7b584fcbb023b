#include "BusyWindow.h"

// The framework's X11 layer, for handing the window's new pixels and cursor to the X server at once.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Sends the X server everything the program has asked of it, and with `andWait` waits until the
// server has carried it out. While the message thread works, nothing else would send the program's
// requests: Xlib holds them in its buffer until the message loop next reads events.
void sendToScreenNow (bool andWait)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;

    if (andWait)
        juce::X11Symbols::getInstance()->xSync (display, False);
    else
        juce::X11Symbols::getInstance()->xFlush (display);
}

// Paints every window of the program now, whole, without waiting for the message loop: a window
// that a file chooser was covering has been asked to repaint only through events that the loop
// has not yet handled.
void paintWindowsNow()
{
    auto& desktop = juce::Desktop::getInstance();
    auto* windowSystem = juce::XWindowSystem::getInstance();

    // Earlier paints the server has finished with no longer hold back new ones.
    sendToScreenNow (true);

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent (i);
        auto* peer = window != nullptr && window->isVisible() ? window->getPeer() : nullptr;

        if (peer == nullptr)
            continue;

        windowSystem->processPendingPaintsForWindow ((::Window) peer->getNativeHandle());
        window->repaint();
        peer->performAnyPendingRepaintsNow();
    }
}
} // namespace

BusyWindow::BusyWindow()
{
    paintWindowsNow();
    juce::MouseCursor::showWaitCursor();
    sendToScreenNow (true);
}

BusyWindow::~BusyWindow()
{
    juce::MouseCursor::hideWaitCursor();
    sendToScreenNow (false);
}
