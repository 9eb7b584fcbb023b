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

namespace
{
// The credit lines of the start-up picture as the NOTICE file gives them (indented there).
juce::StringArray pictureCreditInNotice()
{
    juce::StringArray notice, credit;
    notice.addLines (juce::File (KELM_NOTICE_FILE).loadFileAsString());
    bool inPictureEntry = false;

    for (const auto& line : notice)
    {
        if (line.startsWith ("resources/StartupPicture.jpg"))
            inPictureEntry = true;
        else if (inPictureEntry && line.startsWith (" "))
            credit.add (line.trim());
        else
            inPictureEntry = false;
    }

    return credit;
}

// Index of the first line at or after `from` that contains `part`, or -1.
int lineContaining (const juce::StringArray& lines, const juce::String& part, int from)
{
    for (int i = juce::jmax (0, from); i < lines.size(); ++i)
        if (lines[i].contains (part))
            return i;
    return -1;
}
} // namespace

TEST (AboutBox, TheTextHasTheNoticeLinksAndLicencesInOrder)
{
    const auto text = juce::String::fromUTF8 (aboutText);
    juce::StringArray lines;
    lines.addTokens (text, "\n", "");

    // The maker's part and OpenCV's notice come first, as they always have.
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
    const int openCvEnd = lineContaining (lines, "even if advised of the possibility of such damage.", 8);
    ASSERT_GT (openCvEnd, 8);

    // Then, each after an empty line: the program's own licence notice, JUCE's notice, the
    // libraries' notices and the picture's credit.
    const int program = openCvEnd + 2;
    EXPECT_TRUE (lines[openCvEnd + 1].isEmpty());
    EXPECT_TRUE (lines[program].contains ("Kelm Glimora & Effects")) << lines[program];
    EXPECT_EQ (lineContaining (lines, "Copyright (C) 2026 the Kelm Glimora & Effects developers.", program), program + 1);
    const int programLicence = lineContaining (lines, "GNU General Public License version 3", program);
    const int programWarranty = lineContaining (lines, "WITHOUT ANY WARRANTY", program);
    const int source = lineContaining (lines, "Source code: https://", program);
    EXPECT_GT (programLicence, program);
    EXPECT_GT (programWarranty, programLicence);
    EXPECT_GT (source, programWarranty);

    const int juce = source + 2;
    EXPECT_TRUE (lines[source + 1].isEmpty());
    EXPECT_TRUE (lines[juce].startsWith ("JUCE")) << lines[juce];
    const int juceGpl = lineContaining (lines, "Raw Material Software Ltd. License: GPL-3", juce);
    const int juceIsc = lineContaining (lines, "Raw Material Software Ltd. License: ISC", juce);
    EXPECT_EQ (juceGpl, juce + 1);
    EXPECT_GT (lineContaining (lines, "GNU General Public License version 3", juceGpl), juceGpl);
    EXPECT_GT (lineContaining (lines, "WITHOUT ANY WARRANTY", juceGpl), juceGpl);
    EXPECT_GT (juceIsc, juceGpl);
    EXPECT_GT (lineContaining (lines, "Permission to use, copy, modify, and distribute this software", juceIsc), juceIsc);
    const int juceEnd = lineContaining (lines, "PERFORMANCE OF THIS SOFTWARE.", juceIsc);
    ASSERT_GT (juceEnd, juceIsc);

    // Then, each after an empty line, the notices of the libraries the program links whose licences
    // ask for one in its documentation: a line naming the library, then its notice.
    const struct
    {
        const char* library;
        const char* notice;
    } libraries[] = {
        { "libjpeg-turbo", "This software is based in part on the work of the Independent JPEG Group" },
        { "FreeType", "Portions of this software are copyright \xc2\xa9 2022 The FreeType Project (www.freetype.org). "
                      "All rights reserved." },
        { "libpng", "Copyright (c) 1995-2022 The PNG Reference Library Authors." },
        { "zlib", "Copyright (C) 1995-2013 Jean-loup Gailly and Mark Adler" },
        { "libcurl", "Copyright (C) 1997-2022, Daniel Stenberg, <daniel@haxx.se>, et al." },
        { "ISA-L", "Copyright (C) 2011-2019, Intel Corporation." },
        { "libdeflate", "Copyright 2016, 2018 Eric Biggers. License: Expat (MIT)" },
    };

    int noticesEnd = juceEnd;

    for (const auto& library : libraries)
    {
        SCOPED_TRACE (library.library);
        const int heading = noticesEnd + 2;
        EXPECT_TRUE (lines[noticesEnd + 1].isEmpty());
        EXPECT_TRUE (lines[heading].startsWith (library.library)) << lines[heading];
        EXPECT_EQ (lineContaining (lines, juce::String::fromUTF8 (library.notice), heading), heading + 1);

        noticesEnd = heading;
        while (noticesEnd + 1 < lines.size() && lines[noticesEnd + 1].isNotEmpty())
            ++noticesEnd;
    }

    const auto credit = pictureCreditInNotice();
    ASSERT_EQ (credit.size(), 2) << "the picture's credit in NOTICE";
    EXPECT_TRUE (lines[noticesEnd + 1].isEmpty());
    EXPECT_TRUE (lines[noticesEnd + 2].containsIgnoreCase ("picture")) << lines[noticesEnd + 2];
    EXPECT_EQ (lines[noticesEnd + 3], credit[0]);
    EXPECT_EQ (lines[noticesEnd + 4], credit[1]);

    // The text ends with two empty lines (the last line feed ends the second).
    EXPECT_TRUE (lines[noticesEnd + 5].isEmpty() && lines[noticesEnd + 6].isEmpty());
    EXPECT_EQ (lines.size(), noticesEnd + 8);
    EXPECT_TRUE (text.endsWith (credit[1] + "\n\n\n"));
}
