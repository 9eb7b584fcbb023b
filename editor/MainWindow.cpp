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
    setBounds (initialBoundsFor (getParentWidth(), getParentHeight()));

    setContentOwned (new MainComponent(), false);
    setVisible (true);
}

MainWindow::~MainWindow()
{
    // Nothing may keep using the look-and-feel member once it is gone (a no-op after the close button).
    setLookAndFeel (nullptr);
}

void MainWindow::closeButtonPressed()
{
    setLookAndFeel (nullptr);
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
