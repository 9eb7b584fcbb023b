#pragma once
// The editor's real window content (panels, effect list, the three views) built for a test, with
// the shared state it publishes cleared again afterwards.

#include "PictureFiles.h"

#include "editor/MainComponent.h"
#include "effects/Effects.h"
#include "tests/support/SharedStateReset.h"

#include <gtest/gtest.h>

#include <memory>

class EditorContentFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        content = std::make_unique<MainComponent>();
        content->setSize (1200, 800);
    }

    void TearDown() override
    {
        content.reset();
        resetSharedState();
    }

    // Lets queued work (such as a new strength slider's first value) run.
    static void runQueuedMessages()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    ThumbnailListComponent& list() { return content->rightPanel.thumbnailList; }

    std::vector<ZoomedImageComponent*> views()
    {
        return { &content->mainViewComponent, &content->compareLeftComponent, &content->compareRightComponent };
    }

    ScratchFolder scratch;
    std::unique_ptr<MainComponent> content;
};
