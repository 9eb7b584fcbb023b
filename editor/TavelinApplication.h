#pragma once
// The application object: answers the framework's questions, creates the editor window at
// start-up, loads the watermark shape once the window stands, and deletes the window at shutdown.

#include "MainWindow.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class TavelinApplication : public juce::JUCEApplication
{
public:
    using MainWindow = ::MainWindow;
    using LookAndFeel_Kelm = ::LookAndFeel_Kelm;
    using KelmDocumentWindowButton = ::KelmDocumentWindowButton;

    TavelinApplication() = default;
    ~TavelinApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    std::unique_ptr<MainWindow> ownedMainWindow; // the editor window, from initialise to shutdown
};

// The framework's application factory.
juce::JUCEApplicationBase* createApplication();
