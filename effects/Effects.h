#pragma once
// The effects engine: shared state, the twenty effects, tone curves, pencil sketch,
// result composition and the thumbnail source. The editor and the feedback dialog include this.

#include "SharedState.h"
#include "../resources/EmbeddedResources.h"

#include <opencv2/core.hpp>

// Applies effect `effectNumber` (0..19) in place at full strength. Null pictures, formats other
// than RGB/ARGB and numbers outside 0..19 leave the picture unchanged. On ARGB pictures effects
// 0 to 14 change the colour each pixel holds and keep its alpha; the sketches (15 to 19) make the
// picture opaque.
void applyEffect (juce::Image& image, int effectNumber);

// effectImage = a copy of sourceImage with effect `effectNumber` applied at full strength. When
// memory runs out on the way, effectImage is null and the answer is false.
bool makeEffectPicture (int effectNumber);

// Applies tone-curve set 12 to the pixels x < width, y < height of the bitmap data (a width or
// height beyond the bitmap's own counts as the bitmap's); ARGB pixels keep their alpha.
void applyToneCurves (int width, int height, juce::Image::BitmapData& bitmap);

// Copies a picture into a CV_8UC3 matrix, red in channel 0 (unpremultiplied colours).
void imageToMat (const juce::Image& image, cv::Mat& mat);

// Turns an RGB/ARGB picture in place into its opaque grey pencil sketch.
void applyPencilSketch (juce::Image& image);

// The pencil sketch followed by tone-curve set 14.
void applySketchWithCurves (juce::Image& image);

// resultImage = sourceImage mixed with effectImage at `strength` (for ARGB pictures all four bytes
// of each pixel, alpha included), and the watermark drawn over it when enabled.
// When memory runs out (std::bad_alloc), resultImage stays as it was.
void composeResult (float strength);

// thumbnailBase = centred square of sourceImage rescaled to 150 x 150 (null when sourceImage is null).
// When memory runs out (std::bad_alloc), thumbnailBase stays as it was.
void makeThumbnailBase();
