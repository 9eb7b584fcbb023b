#include "MainWindow.h"
#include "MainComponent.h"
#include "../effects/Effects.h"

MainWindow::MainWindow (const juce::String& name)
    : juce::DocumentWindow (name, juce::Colour (0xff1e1e1e), juce::DocumentWindow::allButtons, true)
{
    mainWindow = this;

    setLookAndFeel (&windowLookAndFeel);
    setUsingNativeTitleBar (false);
    setResizable (true, true);
    setResizeLimits (600, 600, 10000, 10000);
    setBounds (initialBoundsWithin (getParentMonitorArea()));

    setContentOwned (new MainComponent(), false);
    setVisible (true);
}

MainWindow::~MainWindow()
{
    // Nothing may keep using the look-and-feel member once it is gone.
    setLookAndFeel (nullptr);
}

void MainWindow::closeButtonPressed()
{
    // The look-and-feel stays until the destructor: clearing it here, while the message loop still
    // runs, would rebuild and draw the title-bar buttons in the default look before the program ends.
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

juce::Rectangle<int> MainWindow::initialBoundsFor (int userAreaWidth, int userAreaHeight)
{
    const auto w = (float) userAreaWidth;
    const auto h = (float) userAreaHeight;
    return { (int) (w * 0.1f),
             (int) (h * 0.1f),
             juce::jmax (1000, (int) (w * 0.5f)),
             juce::jmax (700, (int) (h * 0.65f)) };
}

juce::Rectangle<int> MainWindow::initialBoundsWithin (juce::Rectangle<int> userArea)
{
    const auto bounds = initialBoundsFor (userArea.getWidth(), userArea.getHeight());

    // An empty area (no display known) leaves nothing to fit into: the bounds stay as they are.
    if (userArea.isEmpty() || userArea.contains (bounds))
        return bounds;

    // On a small screen, or one with panels at its top or left, the whole window (title bar and
    // resize corner included) stays reachable: no larger than the user area, moved as little as
    // needed to lie inside it.
    const auto w = juce::jmin (bounds.getWidth(), userArea.getWidth());
    const auto h = juce::jmin (bounds.getHeight(), userArea.getHeight());
    return { juce::jlimit (userArea.getX(), userArea.getRight() - w, bounds.getX()),
             juce::jlimit (userArea.getY(), userArea.getBottom() - h, bounds.getY()),
             w, h };
}
