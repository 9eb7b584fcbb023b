#include "ImageFileActions.h"

#include "BusyWindow.h"
#include "EffectLabelText.h"
#include "FileReplacement.h"
#include "ItemActions.h"
#include "ZoomedImageComponent.h"

#include "../codecs/JpegEncoder.h"
#include "../codecs/PictureDecoding.h"
#include "../codecs/PngEncoder.h"
#include "../effects/Effects.h"
#include "pictures/WithinMemory.h"

#include <array>

static_assert (PictureLimits::maxPixels == 100'000'000 && PictureLimits::maxSide == 65535,
               "the message for a picture that is too large names these limits");

namespace ImageFileTexts
{
juce::String unsupportedTypeMessage (const juce::File& chosen)
{
    return "The picture was not saved as \"" + chosen.getFileName() + "\".\n"
           "Pictures can be saved as PNG (.png) or JPEG (.jpg or .jpeg); "
           "a name without extension is saved as JPEG with \".JPG\" added.";
}

juce::String replaceFileMessage (const juce::File& target)
{
    return "\"" + target.getFullPathName() + "\" already exists.\nDo you want to replace it?";
}

juce::String saveFailedMessage (const juce::File& target, const juce::String& reason)
{
    return "The picture could not be saved to:\n" + target.getFullPathName() + "\n\n" + reason + ".";
}
} // namespace ImageFileTexts

namespace
{
void showMessage (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBox (juce::AlertWindow::NoIcon, title, message);
}

// A new picture starts every view as at start-up: the zoom and view window of the old picture,
// measured in its pixels, mean nothing for the new one. `copy` is the view's own copy of it.
void showWholePictureIn (ZoomedImageComponent* view, const juce::Image& copy)
{
    if (view == nullptr)
        return;

    view->startAfresh();
    cropRect = {};
    view->keepAndShow (copy, copy);
}

// The shared pictures that Open replaces.
struct SharedPictures
{
    juce::Image source, effect, result, thumbnailSource;

    static SharedPictures current() { return { sourceImage, effectImage, resultImage, thumbnailBase }; }

    void restore() const
    {
        sourceImage = source;
        effectImage = effect;
        resultImage = result;
        thumbnailBase = thumbnailSource;
    }
};

// Makes `picture` the source picture and starts everything over from it. Every new picture (the
// effect and result copies, the views' copies, the thumbnail source and the thumbnails) is made
// before anything the user sees changes: when memory runs out on the way, everything stays as it
// was and the answer is false.
bool makeSourcePicture (const juce::Image& picture)
{
    const auto before = SharedPictures::current();
    std::array<juce::Image, 3> viewCopies;

    const bool made = ranWithinMemory ([&]
    {
        for (auto& copy : viewCopies)
            copy = picture.createCopy();

        sourceImage = picture;
        effectImage = picture.createCopy();
        resultImage = sourceImage.createCopy();
        makeThumbnailBase();

        if (onRefreshThumbnails)
            onRefreshThumbnails(); // changes the list only once its new thumbnails are made
    });

    if (! made)
    {
        before.restore();
        return false;
    }

    displayedEffectNumber = 0;
    shownRow = -1; // the result is the new picture itself
    shownIntensity = intensity;

    if (effectLabel != nullptr)
        effectLabel->setText (effectLabelText(), juce::dontSendNotification);

    dragging = false; // no drag carries over to the new picture

    const std::array<ZoomedImageComponent*, 3> views { mainView, compareLeftView, compareRightView };

    for (size_t i = 0; i < views.size(); ++i)
        showWholePictureIn (views[i], viewCopies[i]);

    return true;
}

const juce::String& refusalMessage (DecodedPicture::Refusal refusal)
{
    switch (refusal)
    {
        case DecodedPicture::Refusal::tooLarge: return ImageFileTexts::tooLargeImageMessage;
        case DecodedPicture::Refusal::outOfMemory: return ImageFileTexts::notEnoughMemoryMessage;
        case DecodedPicture::Refusal::none:
        case DecodedPicture::Refusal::unreadable: break;
    }

    return ImageFileTexts::invalidImageMessage;
}

// The PNG writer's bytes, appended to the new file as they come.
class FileSink final : public PngFileSink
{
public:
    explicit FileSink (const AppendToFile& appendToFile) : appendBytes (appendToFile) {}

    bool append (const std::uint8_t* data, std::size_t size) override { return appendBytes (data, size); }

private:
    const AppendToFile& appendBytes;
};

bool askToReplace (const juce::File& target)
{
    return juce::AlertWindow::showOkCancelBox (juce::AlertWindow::WarningIcon, ImageFileTexts::replaceFileTitle,
                                               ImageFileTexts::replaceFileMessage (target), "Replace", "Cancel");
}

} // namespace

OpenOutcome openImageFile (const juce::File& file)
{
    if (! file.exists())
        return OpenOutcome::notFound;

    DecodedPicture loaded;
    bool madeSource = false;
    {
        const BusyWindow busy;
        loaded = loadPictureFile (file);
        madeSource = loaded.picture.isValid() && makeSourcePicture (loaded.picture);
    }

    if (loaded.picture.isNull())
    {
        showMessage (ImageFileTexts::invalidImageTitle, refusalMessage (loaded.refusal));
        return OpenOutcome::invalid;
    }

    if (! madeSource)
    {
        showMessage (ImageFileTexts::invalidImageTitle, ImageFileTexts::notEnoughMemoryMessage);
        return OpenOutcome::invalid;
    }

    return OpenOutcome::opened;
}

juce::File saveTargetFor (const juce::File& chosen)
{
    const auto extension = chosen.getFileExtension().toUpperCase();

    if (extension == ".PNG" || extension == ".JPG" || extension == ".JPEG")
        return chosen;

    if (extension.isEmpty())
        return juce::File (chosen.getFullPathName() + ".JPG");

    return {};
}

bool savesAsPng (const juce::File& target)
{
    return target.getFileExtension().toUpperCase() == ".PNG";
}

juce::Result writePictureSafely (const juce::Image& picture, const juce::File& target)
{
    const auto notEncoded = juce::Result::fail ("The picture could not be encoded");
    const auto noMemory = juce::Result::fail (ImageFileTexts::notEnoughMemoryToSaveMessage);

    if (! picture.isValid())
        return notEncoded;

    if (savesAsPng (target))
    {
        // The file is written as its bands are compressed.
        return replaceFileContentsWith (target, [&] (const AppendToFile& append) {
            FileSink sink (append);

            switch (writePngInBands (picture, sink))
            {
                case PngWriteOutcome::written: return juce::Result::ok();
                case PngWriteOutcome::outOfMemory: return noMemory;
                case PngWriteOutcome::sinkRefused: return juce::Result::ok(); // the append's error is the reason
                case PngWriteOutcome::failed: break;
            }

            return notEncoded;
        });
    }

    const auto jpeg = encodeJpegAtDefaultQuality (picture);

    if (jpeg.bytes.empty())
        return jpeg.outOfMemory ? noMemory : notEncoded;

    return replaceFileContents (target, jpeg.bytes.data(), jpeg.bytes.size());
}

SaveOutcome saveResultTo (const juce::File& chosen)
{
    // Without memory for the result there is nothing to write; the old file stays as it is.
    if (resultImage.isNull() && ! ranWithinMemory ([] { resultImage = sourceImage.createCopy(); }))
    {
        showMessage (ImageFileTexts::saveFailedTitle, ImageFileTexts::notEnoughMemoryToSaveMessage);
        return SaveOutcome::failed;
    }

    const auto target = saveTargetFor (chosen);

    if (target == juce::File())
    {
        showMessage (ImageFileTexts::unsupportedTypeTitle, ImageFileTexts::unsupportedTypeMessage (chosen));
        return SaveOutcome::unsupportedExtension;
    }

    // The chooser only asked about the name as typed; a completed name is asked about here.
    if (target != chosen && target.exists() && ! askToReplace (target))
        return SaveOutcome::declined;

    juce::Result written = juce::Result::ok();
    {
        const BusyWindow busy;
        written = writePictureSafely (resultImage, target);
    }

    if (written.failed())
    {
        const auto& reason = written.getErrorMessage();
        showMessage (ImageFileTexts::saveFailedTitle, reason == ImageFileTexts::notEnoughMemoryToSaveMessage
                                                          ? reason
                                                          : ImageFileTexts::saveFailedMessage (target, reason));
        return SaveOutcome::failed;
    }

    return SaveOutcome::written;
}

void openImage()
{
    juce::FileChooser chooser (ImageFileTexts::openChooserTitle,
                               juce::File::getSpecialLocation (juce::File::userPicturesDirectory),
                               ImageFileTexts::chooserPatterns);

    chooser.showDialog (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, nullptr);
    openImageFile (chooser.getResult());
}

void saveImage()
{
    juce::FileChooser chooser (ImageFileTexts::saveChooserTitle, juce::File(), ImageFileTexts::chooserPatterns);

    if (! chooser.showDialog (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              nullptr))
        return;

    saveResultTo (chooser.getResult());
}
