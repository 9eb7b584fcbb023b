#include "ImageFileActions.h"

#include "EffectLabelText.h"
#include "ImageFileDecoding.h"
#include "ItemActions.h"
#include "ZoomedImageComponent.h"

#include "../effects/Effects.h"
#include "../effects/PictureCopy.h"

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

juce::String saveFailedMessage (const juce::File& target)
{
    return "The picture could not be saved to:\n" + target.getFullPathName();
}
} // namespace ImageFileTexts

namespace
{
void showMessage (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBox (juce::AlertWindow::NoIcon, title, message);
}

void showWholePictureIn (ZoomedImageComponent* view)
{
    if (view == nullptr)
        return;

    view->setFullImage (sourceImage);
    cropRect = {};
    view->setImage (view->fullImage);
}

void makeSourcePicture (const juce::Image& picture)
{
    displayedEffectNumber = 0;

    if (effectLabel != nullptr)
        effectLabel->setText (effectLabelText(), juce::dontSendNotification);

    sourceImage = picture;
    effectImage = copyPicture (picture);
    resultImage = copyPicture (sourceImage);

    for (auto* view : { mainView, compareLeftView, compareRightView })
        showWholePictureIn (view);

    makeThumbnailBase();

    if (onRefreshThumbnails)
        onRefreshThumbnails();
}

bool askToReplace (const juce::File& target)
{
    return juce::AlertWindow::showOkCancelBox (juce::AlertWindow::WarningIcon, ImageFileTexts::replaceFileTitle,
                                               ImageFileTexts::replaceFileMessage (target), "Replace", "Cancel");
}

bool encodePicture (const juce::Image& picture, bool asPng, juce::MemoryOutputStream& encoded)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    juce::ImageFileFormat& format = asPng ? static_cast<juce::ImageFileFormat&> (png) : jpeg;
    return format.writeImageToStream (picture, encoded) && encoded.getDataSize() > 0;
}

// Writes the bytes into a new file and checks that all of them arrived.
bool writeWholeFile (const juce::File& file, const void* data, size_t size)
{
    {
        juce::FileOutputStream stream (file);

        if (! stream.openedOk() || ! stream.write (data, size))
            return false;

        stream.flush();

        if (! stream.getStatus().wasOk())
            return false;
    }

    return file.getSize() == (juce::int64) size;
}
} // namespace

OpenOutcome openImageFile (const juce::File& file)
{
    if (! file.exists())
        return OpenOutcome::notFound;

    const auto picture = loadPictureFile (file);

    if (! picture.isValid())
    {
        showMessage (ImageFileTexts::invalidImageTitle, ImageFileTexts::invalidImageMessage);
        return OpenOutcome::invalid;
    }

    makeSourcePicture (picture);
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

bool writePictureSafely (const juce::Image& picture, const juce::File& target)
{
    if (! picture.isValid() || target.isDirectory())
        return false;

    juce::MemoryOutputStream encoded;

    if (! encodePicture (picture, savesAsPng (target), encoded))
        return false;

    // The temporary file is removed again when it could not take the whole picture.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    return writeWholeFile (temporary.getFile(), encoded.getData(), encoded.getDataSize())
        && temporary.overwriteTargetFileWithTemporary();
}

SaveOutcome saveResultTo (const juce::File& chosen)
{
    if (resultImage.isNull())
        resultImage = sourceImage.createCopy();

    const auto target = saveTargetFor (chosen);

    if (target == juce::File())
    {
        showMessage (ImageFileTexts::unsupportedTypeTitle, ImageFileTexts::unsupportedTypeMessage (chosen));
        return SaveOutcome::unsupportedExtension;
    }

    // The chooser only asked about the name as typed; a completed name is asked about here.
    if (target != chosen && target.exists() && ! askToReplace (target))
        return SaveOutcome::declined;

    if (! writePictureSafely (resultImage, target))
    {
        showMessage (ImageFileTexts::saveFailedTitle, ImageFileTexts::saveFailedMessage (target));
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
