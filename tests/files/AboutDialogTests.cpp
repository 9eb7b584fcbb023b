// The About box: a modal window titled "About" holding the About text read-only and scrollable,
// with an "OK" button that closes it with the value 0.

#include "editor/AboutDialog.h"
#include "effects/SharedState.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Waits for the About window to be shown, lets `inspect` look at it, then clicks its "OK" button.
class AboutBoxUser : private juce::Timer
{
public:
    explicit AboutBoxUser (std::function<void (juce::AlertWindow&, AboutComponent&)> inspectFn)
        : inspect (std::move (inspectFn))
    {
        startTimer (5);
    }

    ~AboutBoxUser() override { stopTimer(); }

    int timesShown = 0;

private:
    void timerCallback() override
    {
        auto* window = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());

        // A window already answered is marked (a new one may well get the same address).
        if (window == nullptr || window->getProperties().contains ("answered"))
            return;

        for (auto* child : window->getChildren())
        {
            if (auto* about = dynamic_cast<AboutComponent*> (child))
            {
                window->getProperties().set ("answered", true);
                ++timesShown;
                inspect (*window, *about);
                about->okButton.triggerClick();
                return;
            }
        }
    }

    std::function<void (juce::AlertWindow&, AboutComponent&)> inspect;
};

juce::ScrollBar* visibleVerticalScrollBar (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* bar = dynamic_cast<juce::ScrollBar*> (child); bar != nullptr && bar->isVertical() && bar->isVisible())
            return bar;

        if (auto* inner = visibleVerticalScrollBar (*child))
            return inner;
    }

    return nullptr;
}
} // namespace

TEST (AboutBox, ShowsTheAboutTextReadOnlyAndOkClosesItWithZero)
{
    AboutBoxUser user ([] (juce::AlertWindow& window, AboutComponent& about) {
        EXPECT_EQ (window.getName(), "About");
        EXPECT_EQ (window.findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xff1e1e1e));

        EXPECT_EQ (about.getLocalBounds(), juce::Rectangle<int> (0, 0, 500, 500));
        EXPECT_EQ (about.textBox.getBounds(), juce::Rectangle<int> (0, 0, 500, 450));
        EXPECT_EQ (about.okButton.getBounds(), juce::Rectangle<int> (210, 465, 80, 30));
        EXPECT_EQ (about.okButton.getButtonText(), "OK");
        EXPECT_EQ (about.okButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff1e1e1e));
        EXPECT_EQ (about.textBox.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff1e1e1e));

        EXPECT_EQ (about.textBox.getText(), juce::String::fromUTF8 (aboutText));
        EXPECT_TRUE (about.textBox.isMultiLine());
        EXPECT_TRUE (about.textBox.isReadOnly());
        EXPECT_EQ (about.textBox.getFont().getHeight(), 16.0f);

        // Typing into the box changes nothing.
        about.textBox.moveCaretToEnd();
        about.textBox.keyPressed (juce::KeyPress ('x', 0, 'x'));
        about.textBox.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
        EXPECT_EQ (about.textBox.getText(), juce::String::fromUTF8 (aboutText));
    });

    EXPECT_EQ (runAboutDialog(), 0);
    EXPECT_EQ (user.timesShown, 1);
}

TEST (AboutBox, ATextTallerThanTheBoxScrollsInsideItAndEachShowingStartsAtTheTop)
{
    std::vector<double> scrollPositionsWhenShown;

    AboutBoxUser user ([&] (juce::AlertWindow&, AboutComponent& about) {
        EXPECT_GT (about.textBox.getTextHeight(), about.textBox.getHeight());

        auto* bar = visibleVerticalScrollBar (about.textBox);
        ASSERT_NE (bar, nullptr);
        scrollPositionsWhenShown.push_back (bar->getCurrentRangeStart());
        const auto topOfView = bar->getCurrentRangeStart();

        // Scroll to the end: the box keeps its size while its content moves.
        about.textBox.moveCaretToEnd();
        EXPECT_GT (bar->getCurrentRangeStart(), topOfView);
        EXPECT_EQ (about.textBox.getBounds(), juce::Rectangle<int> (0, 0, 500, 450));
    });

    EXPECT_EQ (runAboutDialog(), 0);
    EXPECT_EQ (runAboutDialog(), 0);

    EXPECT_EQ (user.timesShown, 2);
    // The second showing starts where the first did, not where the first was left scrolled to.
    ASSERT_EQ (scrollPositionsWhenShown.size(), 2u);
    EXPECT_EQ (scrollPositionsWhenShown[1], scrollPositionsWhenShown[0]);
}

TEST (AboutBox, TheTextHasTheNoticeLinksAndLicenceInOrder)
{
    const auto text = juce::String::fromUTF8 (aboutText);
    juce::StringArray lines;
    lines.addTokens (text, "\n", "");

    ASSERT_EQ (lines.size(), 23);
    EXPECT_TRUE (lines[0].contains ("Beta"));
    EXPECT_TRUE (lines[1].isEmpty());
    EXPECT_EQ (lines[2], lines[2].toUpperCase());
    EXPECT_TRUE (lines[2].contains ("OWN RISK"));
    EXPECT_TRUE (lines[3].containsIgnoreCase ("agreement") && lines[3].contains ("https://www.example.com/"));
    EXPECT_TRUE (lines[4].containsIgnoreCase ("privacy") && lines[4].contains ("https://www.example.com/"));
    EXPECT_TRUE (lines[5].isEmpty());
    EXPECT_TRUE (lines[6].contains ("Open Source Computer Vision Library"));
    EXPECT_TRUE (lines[7].startsWith ("Copyright (C)"));
    EXPECT_TRUE (text.contains ("Redistribution and use in source and binary forms"));
    EXPECT_TRUE (text.contains ("even if advised of the possibility of such damage."));
    EXPECT_TRUE (text.endsWith ("damage.\n\n\n"));
    EXPECT_TRUE (lines[21].isEmpty() && lines[22].isEmpty());
    EXPECT_NEAR (text.length(), 2100, 200);
}
