#pragma once
// The effects' arithmetic as data, and the small kernels that apply it to a bitmap.
// Every formula has a direct form (one pixel at a time, exactly as defined). Those whose results
// each depend on their own byte alone (the tone curves and the per-channel linear maps) are applied
// through lookup tables computed once from the direct form; both give the same bytes.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

// Byte positions of the colour channels inside a pixel, for RGB and ARGB pictures alike.
enum ChannelByte : int { blueByte = 0, greenByte = 1, redByte = 2, alphaByte = 3 };

// A computed value becomes a byte: below 0 gives 0, above 255 gives 255, else truncated toward zero.
inline std::uint8_t saturateToByte (double v) noexcept
{
    if (v < 0.0)
        return 0;
    if (v > 255.0)
        return 255;
    return (std::uint8_t) (int) v;
}

//==============================================================================
// Tone curves: y = a*sqrt(t) + 2*b*t (root) or y = a*t*t + b*t (square), t = k / 256,
// in single precision one operation at a time, then y * 256.0 in double, saturated.
enum class CurveShape { root, square };

struct ToneCurve
{
    CurveShape shape;
    float a, b;
};

struct CurveSet
{
    ToneCurve red, green, blue;
};

enum CurveSetId { curveSet12, curveSet13, curveSet14, curveSet17, numCurveSets };

extern const std::array<CurveSet, numCurveSets> curveSets;

std::uint8_t evaluateToneCurve (const ToneCurve& curve, int k) noexcept;

//==============================================================================
// One lookup table per byte position: pixel byte i becomes table[i][byte].
struct ChannelTables
{
    std::uint8_t byChannel[3][256];
};

// The same maps for ARGB pixels by their alpha: byChannel[i][alpha][stored] is the stored byte i
// of a pixel of that alpha whose held colour went through table i (unpremultiplied, mapped,
// premultiplied again). The row of alpha 255 is the tables themselves, the row of alpha 0 all zero.
struct HeldColourTables
{
    std::uint8_t byChannel[3][256][256];
};

// The held-colour tables of a set of tables (made once for each set, on first use, and kept; safe
// to call from several threads).
const HeldColourTables& heldColourTablesFor (const ChannelTables& tables);

// The tables of a curve set (built once, on first use).
const ChannelTables& tablesForCurveSet (CurveSetId id);

// Maps the colour of every pixel x < width, y < height of the bitmap through the tables: bytes
// 0..2 of RGB pixels, the colour each ARGB pixel holds (alpha unchanged).
void mapChannels (const juce::Image::BitmapData& bitmap, int width, int height, const ChannelTables& tables);

//==============================================================================
// Colour formulas of effects 0 to 11, in double precision, evaluated left to right.
// A weighted sum gives ((red * R + green * G) + blue * B) + offset; a per-channel linear map is
// a weighted sum whose other two weights are zero, which changes no bit of the result.
// A scaled product gives ((factor * first) * second) / 255.0.
struct ChannelFormula
{
    enum class Kind { weightedSum, scaledProduct } kind;
    double red, green, blue, offset; // weighted sum
    double factor;                   // scaled product
    ChannelByte first, second;       // scaled product
};

struct ColourFormula
{
    ChannelFormula blue, green, red;
};

constexpr int numColourFormulas = 12; // effects 0 to 11
extern const std::array<ColourFormula, numColourFormulas> colourFormulas;

// The direct form: one result byte from the pixel's B, G and R.
std::uint8_t evaluateChannelFormula (const ChannelFormula& formula, int blue, int green, int red) noexcept;

// Applies colour formula `effectNumber` (0..11) to every pixel x < width, y < height (to the
// colour each ARGB pixel holds, alpha unchanged).
void applyColourFormula (const juce::Image::BitmapData& bitmap, int width, int height, int effectNumber);

//==============================================================================
// Pencil sketch pieces.

// The dodge blend of a grey value g over a blurred inverse b.
inline std::uint8_t dodgeBlend (std::uint32_t g, std::uint32_t b) noexcept
{
    const std::uint32_t s = g + (b * g) / (256u - b);
    return (std::uint8_t) (s >= 255u ? 255u : s);
}

// 255 - grey of each pixel of picture row y (RGB or ARGB), into `inverse`: the bytes that
// imageToMat, cvtColor (COLOR_BGR2GRAY) and addWeighted (grey, -1, 0, 0, 255) give for that row.
void invertedGreyRow (const juce::Image::BitmapData& bitmap, int y, std::uint8_t* inverse);

// dodgeBlend of each grey value g = 255 - inverse over its blurred inverse, for a row of `count` pixels.
void dodgeBlendRow (const std::uint8_t* inverse, const std::uint8_t* blurredInverse, std::uint8_t* sketch, int count);

// The sketch of the picture, each grey value s written as (tables[0][s], tables[1][s],
// tables[2][s]) in bytes 0..2 and alpha 255 for ARGB. Null and non-RGB/ARGB pictures are left alone.
void drawPencilSketch (juce::Image& image, const ChannelTables& finish);

// Tables that write s unchanged into all three bytes.
const ChannelTables& greyTables();
