#pragma once
// The program-wide state that the engine, the editor window and the feedback dialog share.
// Every variable lives in SharedState.cpp; all of them are read and written on the message thread only.

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <utility>
#include <vector>

class MainWindow;
class ZoomedImageComponent;
namespace juce
{
class Label;
class TextEditor;
}

extern std::vector<std::pair<int, juce::String>> effectTable; // list row -> (effect number, display name)

extern juce::Image sourceImage;   // the picture as loaded
extern juce::Image effectImage;   // copy of sourceImage with the selected effect at full strength
extern juce::Image resultImage;   // what the views show and Save writes
extern juce::Image thumbnailBase; // 150 x 150 square of sourceImage that every thumbnail starts from

extern float intensity;            // effect strength 0..1: the selected row's slider value / 10
extern bool compositionPending;    // resultImage does not show intensity yet (the slider composes it at its next frame)
extern int selectedRow;            // list row last reported as selected, -1 when none
extern int shownRow;               // list row whose effect resultImage shows, -1 when it shows none (the source)
extern float shownIntensity;       // the strength resultImage was composed at (intensity when nothing was composed)
extern int displayedEffectNumber;  // the N of the "Effect: N / 20" label, 0 when none
extern bool watermarkEnabled;      // draw the watermark into the result (mirrors the Watermark toggle)
extern bool compareMode;           // the two compare views are shown instead of the main view
extern bool dragging;              // a mouse drag on a picture view is in progress
extern juce::Rectangle<int> cropRect; // part of the picture shown by the zoomed views; empty = whole
extern bool sendScreenshot;        // attach a screenshot of the window to the feedback

extern juce::Path watermarkPath;   // the logo shape, loaded once the window stands
extern const char* aboutText;      // the About box's text (UTF-8)

extern std::function<void()> onRefreshThumbnails; // effect list: clear selection, rebuild thumbnails
extern std::function<void()> onShowSingleView;    // window content: show the main view only
extern std::function<void()> onShowCompareViews;  // window content: show the two compare views

extern MainWindow* mainWindow;                 // the editor window (not owned)
extern juce::Label* effectLabel;               // the "Effect: N / 20" label (not owned)
extern ZoomedImageComponent* mainView;         // single picture view (not owned)
extern ZoomedImageComponent* compareLeftView;  // left compare view, the source (not owned)
extern ZoomedImageComponent* compareRightView; // right compare view, the result (not owned)
extern juce::TextEditor* emailEditor;          // feedback dialog's e-mail field while it is open
extern juce::TextEditor* nameEditor;           // feedback dialog's name field while it is open
extern juce::TextEditor* feedbackEditor;       // feedback dialog's message field while it is open
