#pragma once
// Opening and saving pictures. openImage and saveImage (ItemActions.h) run the file choosers and
// hand the chosen file to the functions below, which do the work and show the messages.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ImageFileTexts
{
inline const juce::String openChooserTitle { "Please select the image you want to load..." };
inline const juce::String saveChooserTitle { "Please input the image name you want to save..." };
inline const juce::String chooserPatterns { "*.jpg;*.png" };

inline const juce::String invalidImageTitle { "Invalid Image" };
inline const juce::String invalidImageMessage { "This is an invalid image. :(" };
// The message for a picture refused for its size (shown under the same title).
inline const juce::String tooLargeImageMessage {
    "This picture is larger than the editor opens: at most 100 megapixels, and at most 65,535 pixels on a side."
};
// The message for a picture that memory did not suffice to open (shown under the same title).
inline const juce::String notEnoughMemoryMessage { "There is not enough memory to open this picture." };

inline const juce::String unsupportedTypeTitle { "Unsupported File Type" };
inline const juce::String replaceFileTitle { "File Already Exists" };
inline const juce::String saveFailedTitle { "Could Not Save" };
// The message, under the title above, when the picture could not be encoded for lack of memory.
inline const juce::String notEnoughMemoryToSaveMessage { "There is not enough memory to save this picture." };

// The message for a name whose extension is not .png, .jpg or .jpeg.
juce::String unsupportedTypeMessage (const juce::File& chosen);
// The question asked before a name without extension replaces `target` (the name + ".JPG").
juce::String replaceFileMessage (const juce::File& target);
// The message shown when the picture could not be written to `target`, with the reason (the
// system's own words, such as "Permission denied").
juce::String saveFailedMessage (const juce::File& target, const juce::String& reason);
} // namespace ImageFileTexts

enum class OpenOutcome
{
    notFound, // nothing on disk under that path (or the chooser was cancelled): nothing changed
    invalid,  // the "Invalid Image" box was shown: nothing changed
    opened    // the picture is the editor's new source picture
};

// Everything Open does once a file has been chosen: reads `file` afresh from disk and, when it holds
// an acceptable picture, makes it the new source picture of the editor (images, views, crop, label,
// thumbnail source and effect list start over). Otherwise shows the "Invalid Image" box, whose
// message says when the picture was refused for its size or memory ran out while it was decoded or
// made into the editor's pictures; the editor then keeps its picture whole.
OpenOutcome openImageFile (const juce::File& file);

enum class SaveOutcome
{
    written,              // the result picture is in the target file
    unsupportedExtension, // nothing written; the user was told which extensions work
    declined,             // the user chose not to replace an existing file: nothing written
    failed                // nothing written, any old file intact; the user was told
};

// Where a chosen name is written: the name itself for .png/.jpg/.jpeg in any letter case, the name
// with ".JPG" appended when it has no extension, and File() for any other extension.
juce::File saveTargetFor (const juce::File& chosen);

// True when the target is written as PNG (otherwise JPEG at the writer's default quality).
bool savesAsPng (const juce::File& target);

// Writes `picture` to `target` without ever damaging an existing file there, keeping what that file
// had (see replaceFileContents). On failure the result's error message says why: it is
// ImageFileTexts::notEnoughMemoryToSaveMessage when memory ran out while the picture was encoded.
juce::Result writePictureSafely (const juce::Image& picture, const juce::File& target);

// Everything Save does once a name has been chosen: picks the target and the format, asks before a
// completed name replaces an existing file, writes the result picture safely and reports problems
// in message boxes.
SaveOutcome saveResultTo (const juce::File& chosen);
