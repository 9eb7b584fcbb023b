/*
 * Defines the program's global state: effect intensity and selection, view flags, pointers to
 * user-interface parts, callbacks, the working pictures, the watermark outline, the crop rectangle
 * and the effect table.
 */
#include "SharedState.h"
#include "../resources/EmbeddedResources.h"

// Definition order is construction order (and the reverse is destruction order at exit).
float intensity = 1.0f;
bool compositionPending = false;
int selectedRow = -1;
int shownRow = -1;
float shownIntensity = 1.0f;
int displayedEffectNumber = 0;
bool watermarkEnabled = true;
bool compareMode = false;
bool dragging = false;
bool sendScreenshot = true;

// Every pointer starts null.
MainWindow* mainWindow = nullptr;
juce::Label* effectLabel = nullptr;
ZoomedImageComponent* mainView = nullptr;
ZoomedImageComponent* compareLeftView = nullptr;
ZoomedImageComponent* compareRightView = nullptr;
juce::TextEditor* emailEditor = nullptr;
juce::TextEditor* nameEditor = nullptr;
juce::TextEditor* feedbackEditor = nullptr;

// Points at the embedded text rather than copying it.
const char* aboutText = aboutTextData;

// These start empty; calling an empty std::function throws std::bad_function_call.
std::function<void()> onRefreshThumbnails;
std::function<void()> onShowSingleView;
std::function<void()> onShowCompareViews;

juce::Image thumbnailBase;
juce::Image sourceImage;
juce::Image effectImage;
juce::Image resultImage;

juce::Path watermarkPath;

// An empty rectangle at the origin.
juce::Rectangle<int> cropRect { 0, 0, 0, 0 };

// Pairs of effect number and label; each number from 0 to 19 appears once, and the bracketed
// number in each label is its place in this list.
std::vector<std::pair<int, juce::String>> effectTable {
    { 1, "Fresh [1]" },     { 14, "Oxford [2]" },  { 0, "Hangzhou [3]" }, { 12, "Rova [4]" },
    { 18, "Secret [5]" },   { 8, "Latte [6]" },    { 2, "Pavo [7]" },     { 17, "Ink [8]" },
    { 15, "Pencil [9]" },   { 4, "Mid [10]" },     { 5, "Memory [11]" },  { 7, "Pils [12]" },
    { 3, "Forest [13]" },   { 9, "Cream [14]" },   { 10, "Lisel [15]" },  { 11, "Bright [16]" },
    { 13, "Buring [17]" },  { 16, "Caramel [18]" },{ 19, "Orangeww [19]" },{ 6, "Autumn [20]" },
};
