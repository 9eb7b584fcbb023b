/*
 * Supplies the framework's application object: its name and version, its instance and quit policy,
 * and the lifetime of the one editor window, made in initialise and deleted in shutdown or else
 * the destructor.
 */
#include "TavelinApplication.h"
#include "../effects/Effects.h"

TavelinApplication::~TavelinApplication()
{
    // When shutdown has already deleted the window, this reset does nothing.
    ownedMainWindow.reset();
}

const juce::String TavelinApplication::getApplicationName()
{
    return juce::String ("Kelm Glimora & Effects Beta ") + getApplicationVersion()
           + juce::String (" [Kelm AI Department]");
}

const juce::String TavelinApplication::getApplicationVersion()
{
    return "1.5.4";
}

bool TavelinApplication::moreThanOneInstanceAllowed()
{
    return true;
}

void TavelinApplication::initialise (const juce::String&)
{
    const auto title = getApplicationName();
    ownedMainWindow.reset (new MainWindow (title));
    // The watermark shape is loaded only once the window and its panels stand.
    watermarkPath.loadPathFromData (logoPathData, logoPathDataSize);
}

void TavelinApplication::shutdown()
{
    ownedMainWindow.reset();
}

void TavelinApplication::anotherInstanceStarted (const juce::String&)
{
}

void TavelinApplication::systemRequestedQuit()
{
    // The window's close button ends up here too.
    quit();
}

juce::JUCEApplicationBase* createApplication()
{
    return new TavelinApplication();
}
