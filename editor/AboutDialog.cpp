/*
 * Builds the About box's content and runs it inside a modal AlertWindow, where pressing OK ends
 * the modal loop of the window that holds the component.
 */
#include "AboutDialog.h"
#include "ItemActions.h"

#include "../effects/SharedState.h"

namespace
{
const juce::Colour dialogColour { 0xff1e1e1e };
}

AboutComponent::AboutComponent()
{
    textBox.setFont (juce::Font (16.0f, juce::Font::plain));
    textBox.setMultiLine (true, true);
    textBox.setText (juce::String::fromUTF8 (aboutText));
    textBox.setReadOnly (true);
    textBox.setColour (juce::TextEditor::backgroundColourId, dialogColour);

    okButton.setColour (juce::TextButton::buttonColourId, dialogColour);
    // After addCustomComponent the alert window is this component's parent, so exiting its modal
    // state with 0 makes runModalLoop return 0.
    okButton.onClick = [this]
    {
        if (auto* window = getParentComponent())
            window->exitModalState (0);
    };

    addAndMakeVisible (textBox);
    addAndMakeVisible (okButton);
    setSize (500, 500);
}

void AboutComponent::resized()
{
    textBox.setBounds (0, 0, 500, 450);
    // The button is centred: 210 + 80 / 2 = 250.
    okButton.setBounds (210, 465, 80, 30);
}

int runAboutDialog()
{
    juce::AlertWindow window ("About", {}, juce::AlertWindow::QuestionIcon, nullptr);
    AboutComponent about;

    window.setColour (juce::AlertWindow::backgroundColourId, dialogColour);
    window.addCustomComponent (&about);
    return window.runModalLoop();
}

void showAboutDialog()
{
    runAboutDialog();
}
