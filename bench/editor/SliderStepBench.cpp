// Cost of one strength-slider step on the start-up picture: the value handler composes the
// result (source, effect picture at the strength, watermark) and hands it to both result views.
// The composition alone is measured next to it for comparison.
#include "editor/MainComponent.h"
#include "editor/ThumbnailWithSlider.h"
#include "effects/Effects.h"
#include <benchmark/benchmark.h>
#include <memory>

namespace
{
// The editor's content as the window builds it, with row 0 chosen and the watermark loaded.
struct Editor
{
    Editor()
    {
        watermarkPath.loadPathFromData (logoPathData, logoPathDataSize);
        content.setSize (998, 674);
        content.rightPanel.thumbnailList.listBox.selectRow (0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        row = dynamic_cast<ThumbnailWithSlider*> (content.rightPanel.thumbnailList.listBox.getComponentForRowNumber (0));
    }

    MainComponent content;
    ThumbnailWithSlider* row = nullptr;
};

Editor& editor()
{
    static Editor e;
    return e;
}

void BM_SliderStep (benchmark::State& state)
{
    auto* row = editor().row;
    if (row == nullptr)
    {
        state.SkipWithError ("no slider on the selected row");
        return;
    }
    double value = 5.0;
    for (auto _ : state)
    {
        value = value > 5.0 ? 4.0 : 6.0;
        row->slider.setValue (value, juce::sendNotificationSync);
        benchmark::DoNotOptimize (resultImage.getPixelData());
    }
    state.counters["pixels"] = (double) sourceImage.getWidth() * sourceImage.getHeight();
}
BENCHMARK (BM_SliderStep)->Unit (benchmark::kMillisecond)->MinTime (2.0);

void BM_ComposeResultOnly (benchmark::State& state)
{
    editor();
    float strength = 0.5f;
    for (auto _ : state)
    {
        strength = strength > 0.5f ? 0.4f : 0.6f;
        composeResult (strength);
        benchmark::DoNotOptimize (resultImage.getPixelData());
    }
}
BENCHMARK (BM_ComposeResultOnly)->Unit (benchmark::kMillisecond)->MinTime (2.0);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
