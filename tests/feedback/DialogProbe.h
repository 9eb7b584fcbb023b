#pragma once
// Finding and working the feedback dialog and its warnings while they run modally.

#include "feedback/FeedbackDialogComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The front modal alert window, if the front modal component is one.
inline juce::AlertWindow* frontAlertWindow()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

// The feedback dialog when it is the front modal window (no warning over it).
inline FeedbackDialogComponent* frontFeedbackDialog()
{
    if (auto* alertWindow = frontAlertWindow())
        for (auto* child : alertWindow->getChildren())
            if (auto* dialog = dynamic_cast<FeedbackDialogComponent*> (child))
                return dialog;

    return nullptr;
}

// The first descendant of the given type whose name is the given text.
template <typename ComponentType>
ComponentType* findNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* match = dynamic_cast<ComponentType*> (child); match != nullptr && child->getName() == name)
            return match;

        if (auto* deeper = findNamed<ComponentType> (*child, name))
            return deeper;
    }

    return nullptr;
}

// What an alert window says: its title, ". ", then its message.
inline juce::String alertText (const juce::String& title, const juce::String& message)
{
    return title + ". " + message;
}

inline juce::StringArray threeTexts (const juce::String& a, const juce::String& b, const juce::String& c)
{
    juce::StringArray texts;
    texts.add (a);
    texts.add (b);
    texts.add (c);
    return texts;
}

// The e-mail, name and message texts of the dialog, in that order.
inline juce::StringArray typedTextsOf (const FeedbackDialogComponent& dialog)
{
    return threeTexts (dialog.emailArea.editor.getText(), dialog.nameArea.editor.getText(),
                       dialog.feedbackArea.editor.getText());
}

inline void typeInto (FeedbackDialogComponent& dialog, const juce::String& email, const juce::String& name,
                      const juce::String& message)
{
    dialog.emailArea.editor.setText (email, false);
    dialog.nameArea.editor.setText (name, false);
    dialog.feedbackArea.editor.setText (message, false);
}

// Runs the message loop until the condition holds or the bound passes; returns the condition.
inline bool pumpUntil (const std::function<bool()>& condition, int boundMs = 5000)
{
    for (int waited = 0; ! condition() && waited < boundMs; waited += 10)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return condition();
}
