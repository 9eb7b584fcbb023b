/*
 * Lists every picture kind with its maker and benchmark size in one table, built on the first call
 * and kept as a function-local static so callers get the same vector each time. Two makers appear
 * twice at other sizes: the enlarged start-up photo at 8830 x 2717 and the screenshot at 1920 x
 * 1080.
 */
#include "PictureKinds.h"

#include "DitheredPicture.h"
#include "DrawnPictures.h"
#include "EnlargedPhotos.h"
#include "MadePictures.h"
#include "SmoothPictures.h"

const std::vector<PictureKind>& pictureKinds()
{
    static const std::vector<PictureKind> kinds {
        { "noisy_photo", makePhotoLikePicture, 6000, 4000 },
        { "startup_photo_enlarged", makeEnlargedStartupPhoto, 6000, 4000 },
        { "small_photo_enlarged", makeEnlargedSmallPhoto, 6000, 4000 },
        { "soft_cut_out", makeSoftCutOut, 6000, 4000 },
        { "plasma", makePlasmaPicture, 6000, 4000 },
        { "sky_with_noise", makeNoisySkyPicture, 6000, 4000 },
        { "dithered", makeDitheredPicture, 6000, 4000 },
        { "screenshot", makeScreenshotPicture, 6000, 4000 },
        { "text", makeTextPicture, 6000, 4000 },
        { "line_art", makeLineArtPicture, 6000, 4000 },
        { "graphic", makeGraphicPicture, 6000, 4000 },
        { "flat_colour", makeFlatColourPicture, 6000, 4000 },
        { "wide_photo_enlarged", makeEnlargedStartupPhoto, 8830, 2717 },
        { "full_hd_screenshot", makeScreenshotPicture, 1920, 1080 },
    };
    return kinds;
}
