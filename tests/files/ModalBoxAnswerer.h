#pragma once
// Stands in for the user in front of the modal boxes an action shows: while it lives, every modal
// window that appears is recorded (its title, its message as the framework gives it to screen
// readers, its buttons) and closed with the next prepared answer (0 when none are left).

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

struct SeenBox
{
    juce::String title;
    juce::String accessibleText; // "<title>. <message>" for an alert window
    juce::StringArray buttons;
};

class ModalBoxAnswerer : private juce::Timer
{
public:
    explicit ModalBoxAnswerer (std::vector<int> answersInOrder = {}) : answers (std::move (answersInOrder))
    {
        startTimer (5);
    }

    ~ModalBoxAnswerer() override { stopTimer(); }

    std::vector<SeenBox> seen;

private:
    void timerCallback() override
    {
        auto* box = juce::Component::getCurrentlyModalComponent();

        if (box == nullptr)
            return;

        SeenBox record;
        record.title = box->getName();

        for (auto* child : box->getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*> (child))
                record.accessibleText = label->getText();
            else if (auto* button = dynamic_cast<juce::TextButton*> (child))
                record.buttons.add (button->getButtonText());
        }

        seen.push_back (record);
        const int answer = next < answers.size() ? answers[next++] : 0;
        box->exitModalState (answer);
    }

    std::vector<int> answers;
    std::size_t next = 0;
};
