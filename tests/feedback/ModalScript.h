#pragma once
// Drives modal dialogs from inside their own modal loops: a timer on the message thread runs the
// steps in order; a step returns true once it has done its work, false to be tried again at the
// next tick. A script that cannot go on ends every modal component with -1, so no test can hang.

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

class ModalScript : private juce::Timer
{
public:
    using Step = std::function<bool()>;

    explicit ModalScript (std::vector<Step> stepsToRun) : steps (std::move (stepsToRun))
    {
        startTimer (tickMs);
    }

    ~ModalScript() override { stopTimer(); }

    bool completed() const { return next == steps.size() && ! abandoned; }

private:
    static constexpr int tickMs = 10;
    static constexpr int triesPerStep = 3000;

    void timerCallback() override
    {
        if (abandoned)
        {
            endAllModalComponents();
            return;
        }

        if (next == steps.size())
            return stopTimer();

        if (steps[next]())
        {
            ++next;
            tries = 0;
        }
        else if (++tries > triesPerStep)
        {
            ADD_FAILURE() << "modal script stuck at step " << next;
            abandoned = true;
        }
    }

    static void endAllModalComponents()
    {
        auto& manager = *juce::ModalComponentManager::getInstance();

        for (int i = manager.getNumModalComponents(); --i >= 0;)
            if (auto* modal = manager.getModalComponent (i))
                modal->exitModalState (-1);
    }

    std::vector<Step> steps;
    size_t next = 0;
    int tries = 0;
    bool abandoned = false;
};
