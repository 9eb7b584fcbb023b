// Saving the result picture: the format follows the chosen name's extension, an old file is only
// ever replaced by a complete new one, and every case that writes nothing tells the user why.

#include "ModalBoxAnswerer.h"
#include "PictureFiles.h"

#include "editor/ImageFileActions.h"
#include "codecs/PictureDecoding.h"
#include "codecs/PngEncoder.h"
#include "effects/Effects.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Only a file's first bytes are compared against these two prefixes, to tell which format Save
// chose; decoding then checks the pixels themselves.
const Bytes pngSignature { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
const Bytes jpegSignature { 0xff, 0xd8, 0xff };

// What Save writes for a name ending in .png: the picture as the editor's PNG writer encodes it.
Bytes savedPng (const juce::Image& picture)
{
    // The check on the size catches an empty encoding, which would otherwise let an empty written
    // file compare equal to the expected bytes.
    const auto file = encodePngInBands (picture);
    EXPECT_GT (file.size, 0u);
    return Bytes (file.data(), file.data() + file.size);
}

bool startsWith (const Bytes& bytes, const Bytes& prefix)
{
    // The size test comes first, so std::equal never reads past the end of a file shorter than the
    // prefix.
    return bytes.size() >= prefix.size() && std::equal (prefix.begin(), prefix.end(), bytes.begin());
}

// Every file in the folder and its sub-folders, hidden ones included, by path relative to the folder.
juce::StringArray filesIn (const juce::File& folder)
{
    juce::StringArray names;

    // Recursive, with files only: folders are not listed themselves, but a file inside one appears
    // with its folder, as in "folder.with.dots/h.JPG".
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        names.add (entry.getFile().getRelativePathFrom (folder));

    // A case-sensitive sort gives a fixed order, so the listing can be compared with a literal
    // array written in that same order.
    names.sort (false);
    return names;
}
} // namespace

class SavingPictures : public ::testing::Test
{
protected:
    // sourceImage, effectImage and resultImage are not members of the fixture: they are state that
    // saveResultTo reads, so each test starts from a fresh source and a result that differs from
    // it.
    void SetUp() override
    {
        sourceImage = makeTestPicture (64, 48, 1);
        resultImage = makeTestPicture (64, 48, 2); // differs from the source: what Save must write
    }

    void TearDown() override
    {
        // Clearing them keeps pictures a test assigned, such as a replaced resultImage, from
        // leaking into the next test.
        sourceImage = effectImage = resultImage = {};
    }

    ScratchFolder scratch;
};

// One row per name: the name the user chose, the file the save must produce, and whether that file
// must be a PNG or a JPEG.
struct WrittenCase
{
    const char* chosenName;
    const char* writtenName;
    bool png;
};

TEST_F (SavingPictures, TheExtensionChoosesTheFormatAndANameWithoutOneGetsJpg)
{
    // Only the last path component's extension counts: "folder.with.dots/h" has none, so ".JPG" is
    // appended, as it is for "g".
    const std::vector<WrittenCase> cases {
        { "a.png", "a.png", true },
        { "b.PNG", "b.PNG", true },
        { "c.Png", "c.Png", true },
        { "d.jpg", "d.jpg", false },
        { "e.JPEG", "e.JPEG", false },
        { "f.jpeg", "f.jpeg", false },
        { "g", "g.JPG", false },
        { "folder.with.dots/h", "folder.with.dots/h.JPG", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosenName);
        // Only the dotted-folder case needs a new parent; for the others the parent is the scratch
        // folder itself.
        scratch.file (c.chosenName).getParentDirectory().createDirectory();

        // Every box shown while the answerer lives is recorded in seen, so an empty seen means the
        // save asked and reported nothing.
        ModalBoxAnswerer user;
        EXPECT_EQ (saveResultTo (scratch.file (c.chosenName)), SaveOutcome::written);
        EXPECT_TRUE (user.seen.empty());

        const auto written = readBytes (scratch.file (c.writtenName));
        EXPECT_TRUE (startsWith (written, c.png ? pngSignature : jpegSignature));

        const auto picture = decodePicture (written.data(), written.size());

        // PNG is lossless, so every channel must match exactly; JPEG is lossy, so only a mean
        // difference of at most 6 per channel is allowed.
        if (c.png)
            EXPECT_EQ (largestChannelDifference (picture, resultImage), 0);
        else
            EXPECT_LE (meanChannelDifference (picture, resultImage), 6.0);

        // When a name was completed, the bare chosen name must not exist as a file as well.
        if (juce::String (c.chosenName) != c.writtenName)
        {
            EXPECT_FALSE (scratch.file (c.chosenName).exists());
        }
    }

    // Nothing else appeared: no temporary files were left behind.
    EXPECT_EQ (filesIn (scratch.folder),
               juce::StringArray ({ "a.png", "b.PNG", "c.Png", "d.jpg", "e.JPEG", "f.jpeg",
                                    "folder.with.dots/h.JPG", "g.JPG" }));
}

TEST_F (SavingPictures, OtherExtensionsWriteNothingAndSaySo)
{
    const auto oldBytes = textBytes ("an older file that must survive");

    // "picture." has an empty extension, and "." names the folder itself.
    for (const char* name : { "picture.tif", "picture.gif", "picture.", "." })
    {
        SCOPED_TRACE (name);
        // Rewritten on each pass, so after every refused save the folder must still hold exactly
        // this one file with its old bytes.
        const auto existing = scratch.write ("kept.tif", oldBytes);
        // The "." case is built from the folder's path followed by "/.", giving a path whose last
        // component is a lone dot.
        const auto chosen = juce::String (name) == "." ? juce::File (scratch.folder.getFullPathName() + "/.")
                                                        : scratch.file (name);

        ModalBoxAnswerer user;
        EXPECT_EQ (saveResultTo (chosen), SaveOutcome::unsupportedExtension);

        // ASSERT rather than EXPECT, so seen[0] is never read when no box appeared.
        ASSERT_EQ (user.seen.size(), 1u);
        EXPECT_EQ (user.seen[0].title, "Unsupported File Type");
        // The message must name each supported extension, so the user learns which names would
        // work.
        EXPECT_TRUE (user.seen[0].accessibleText.contains (".png"));
        EXPECT_TRUE (user.seen[0].accessibleText.contains (".jpg"));
        EXPECT_TRUE (user.seen[0].accessibleText.contains (".jpeg"));
        EXPECT_EQ (user.seen[0].buttons, juce::StringArray ("OK"));
        EXPECT_EQ (filesIn (scratch.folder), juce::StringArray ("kept.tif"));
        EXPECT_EQ (readBytes (existing), oldBytes);
    }

    // Replacing an existing file of an unsupported type is refused as well.
    ModalBoxAnswerer user;
    // The file already exists, yet the unsupported extension still refuses the save, and the old
    // bytes stay.
    EXPECT_EQ (saveResultTo (scratch.file ("kept.tif")), SaveOutcome::unsupportedExtension);
    EXPECT_EQ (readBytes (scratch.file ("kept.tif")), oldBytes);
}

TEST_F (SavingPictures, SavingOverAFileLeavesOnlyTheNewPicture)
{
    // Old files larger than the new picture, so that appending or partial overwriting would show.
    Bytes oldBytes (200000, 0x5a);

    for (const char* name : { "over.png", "over.jpg" })
    {
        SCOPED_TRACE (name);
        const auto target = scratch.write (name, oldBytes);

        ModalBoxAnswerer user;
        ASSERT_EQ (saveResultTo (target), SaveOutcome::written);

        const auto written = readBytes (target);
        const bool png = juce::String (name).endsWith (".png");
        // An exact byte comparison shows the old file was cut to the new length: no tail of the
        // old 200000 bytes may remain.
        EXPECT_EQ (written, png ? savedPng (resultImage) : encodeJpeg (resultImage));
        EXPECT_TRUE (decodePicture (written.data(), written.size()).isValid());
    }
}

TEST_F (SavingPictures, ALargePictureIsWrittenWholeAsItsBandsAreDone)
{
    // Files of several megabytes, written while their bands are compressed and flushed behind the
    // writing (a camera photo's size and a full-HD screenshot's): each holds exactly the file made
    // in memory.
    const struct
    {
        int width, height;
        std::size_t atLeast;
    } pictures[] = { { 3000, 2000, 8u << 20 }, { 1100, 1000, 3u << 20 } };

    for (const auto& picture : pictures)
    {
        resultImage = juce::Image (juce::Image::RGB, picture.width, picture.height, false);
        {
            // A fixed seed gives the same noise on each run, so the file sizes stay predictable.
            juce::Random noise (9);
            // The bitmap access is scoped so it is released before the save reads the picture.
            const juce::Image::BitmapData pixels (resultImage, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < pixels.height; ++y)
                for (int x = 0; x < pixels.width; ++x)
                    pixels.setPixelColour (x, y, juce::Colour ((juce::uint32) noise.nextInt()).withAlpha ((juce::uint8) 255));
        }

        // The width goes into the name, so the two pictures land in different files.
        const auto target = scratch.file ("large" + juce::String (picture.width) + ".png");

        ModalBoxAnswerer user;
        ASSERT_EQ (saveResultTo (target), SaveOutcome::written) << picture.width;
        const auto written = readBytes (target);
        // The width is streamed on each check to tell the two pictures apart in a failure.
        EXPECT_GT (written.size(), picture.atLeast) << picture.width;
        EXPECT_EQ (written, savedPng (resultImage)) << picture.width;
        EXPECT_TRUE (user.seen.empty()) << picture.width;
    }
}

namespace
{
// lstat describes a link itself rather than what it points to, which the S_ISLNK check needs. A
// failing call is reported with its path, and the zeroed info is returned.
struct stat statusOf (const juce::File& file)
{
    struct stat info {};
    EXPECT_EQ (::lstat (file.getFullPathName().toRawUTF8(), &info), 0) << file.getFullPathName();
    return info;
}

// Sets the process's umask for as long as it lives.
class Umask
{
public:
    // umask returns the mask it replaces; the destructor puts that one back, even when an ASSERT
    // leaves the scope early.
    explicit Umask (mode_t mask) : previous (::umask (mask)) {}
    ~Umask() { ::umask (previous); }

private:
    mode_t previous;
};

juce::String linkDestination (const juce::File& link)
{
    char destination[4096];
    // readlink writes no terminating zero, so the returned length bounds the string; on an error
    // the result is empty.
    const auto length = ::readlink (link.getFullPathName().toRawUTF8(), destination, sizeof (destination));
    return length < 0 ? juce::String() : juce::String::fromUTF8 (destination, (int) length);
}
} // namespace

TEST_F (SavingPictures, AReplacedFileKeepsItsPermissionsAndANewFileGetsTheUsualOnes)
{
    const struct
    {
        const char* what;
        int oldMode; // -1: no file there before
        mode_t umask;
        mode_t expectedMode;
    } cases[] = {
        { "a private picture stays private", 0600, 022, 0600 },
        { "group-readable", 0640, 022, 0640 },
        { "read-only for everyone", 0444, 022, 0444 },
        { "the umask does not touch a replaced file's bits", 0666, 077, 0666 },
        { "a new file: 0644 less the umask", -1, 022, 0644 },
        { "a new file under a private umask", -1, 077, 0600 },
    };

    // The expected new-file modes are 0644 with the umask bits cleared: 0644 & ~022 = 0644, and
    // 0644 & ~077 = 0600.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto target = scratch.file ("mode.png");
        // Deleting first makes the cases with no old file really start without one.
        target.deleteFile();

        if (c.oldMode >= 0)
        {
            scratch.write ("mode.png", textBytes ("old picture"));
            // The mode is set after writing, because writing gives the file the usual mode.
            ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), (mode_t) c.oldMode), 0);
        }

        ModalBoxAnswerer user;
        {
            // The umask is changed only around the save, so the scratch writes and checks use the
            // usual one.
            Umask mask (c.umask);
            ASSERT_EQ (saveResultTo (target), SaveOutcome::written);
        }

        // Masking with 07777 keeps the permission bits plus the setuid, setgid and sticky bits,
        // and drops the file-type bits.
        EXPECT_EQ (statusOf (target).st_mode & 07777, c.expectedMode);
        EXPECT_EQ (readBytes (target), savedPng (resultImage));
        // Exactly one file remains: no temporary file was left beside the target.
        EXPECT_EQ (filesIn (scratch.folder), juce::StringArray ("mode.png"));
    }
}

TEST_F (SavingPictures, AReplacedFileKeepsItsOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may give a file to another user";

    // Ids other than the process's own, so a replacement file that this process created afresh
    // would carry different ids.
    const uid_t owner = 4321;
    const gid_t group = 8765;
    const auto target = scratch.write ("owned.jpg", textBytes ("someone else's picture"));
    ASSERT_EQ (::chown (target.getFullPathName().toRawUTF8(), owner, group), 0);
    // 0640 is also checked afterwards, so the owner, the group and the mode are all kept together.
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0640), 0);

    ModalBoxAnswerer user;
    ASSERT_EQ (saveResultTo (target), SaveOutcome::written);

    const auto status = statusOf (target);
    EXPECT_EQ (status.st_uid, owner);
    EXPECT_EQ (status.st_gid, group);
    EXPECT_EQ (status.st_mode & 07777, 0640u);
    EXPECT_EQ (readBytes (target), encodeJpeg (resultImage));
}

TEST_F (SavingPictures, SavingOntoASymbolicLinkWritesTheFileItPointsToAndKeepsTheLink)
{
    const auto pictures = scratch.file ("pictures");
    const auto oldBytes = textBytes ("the old picture");

    const struct
    {
        const char* what;
        const char* link;
        juce::String linksTo;     // as stored in the link
        const char* finalFile;    // where the picture must land
        const char* chainedLink;  // a second link between the two, or nullptr
        juce::String chainedTo;
    } cases[] = {
        { "a relative link in the same folder", "same.png", "pictures/a.png", "pictures/a.png", nullptr, {} },
        { "a relative link into another folder", "links/b.png", "../pictures/b.png", "pictures/b.png", nullptr, {} },
        { "an absolute link", "absolute.png", pictures.getChildFile ("c.png").getFullPathName(), "pictures/c.png", nullptr, {} },
        { "a link to a link", "chain.png", "links/chained.png", "pictures/d.png", "links/chained.png", "../pictures/d.png" },
        { "a link to a file not yet there", "ahead.png", "pictures/e.png", "pictures/e.png", nullptr, {} },
    };

    juce::StringArray expectedFiles;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto link = scratch.file (c.link);
        const auto finalFile = scratch.file (c.finalFile);
        link.getParentDirectory().createDirectory();
        pictures.createDirectory();

        // In the remaining case the link dangles, and the save must create the file it points to.
        if (juce::String (c.what) != "a link to a file not yet there")
        {
            scratch.write (c.finalFile, oldBytes);
            // 0600 differs from the mode a new file gets, so the later check can tell that the
            // pointed-to file kept its own mode.
            ASSERT_EQ (::chmod (finalFile.getFullPathName().toRawUTF8(), 0600), 0);
        }

        // symlink stores the text as given; a relative text is resolved from the link's folder, so
        // "../pictures/b.png" in links/ reaches scratch/pictures/b.png.
        ASSERT_EQ (::symlink (c.linksTo.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

        // chain.png points to links/chained.png, which in turn points to ../pictures/d.png, so the
        // picture must land two links away.
        if (c.chainedLink != nullptr)
        {
            ASSERT_EQ (::symlink (c.chainedTo.toRawUTF8(), scratch.file (c.chainedLink).getFullPathName().toRawUTF8()), 0);
        }

        ModalBoxAnswerer user;
        ASSERT_EQ (saveResultTo (link), SaveOutcome::written);
        EXPECT_TRUE (user.seen.empty());

        // The link must still be a link with its text unchanged: the save went through it rather
        // than replacing it with a regular file.
        EXPECT_TRUE (S_ISLNK (statusOf (link).st_mode));
        EXPECT_EQ (linkDestination (link), c.linksTo);
        EXPECT_TRUE (S_ISREG (statusOf (finalFile).st_mode));
        EXPECT_EQ (readBytes (finalFile), savedPng (resultImage));

        if (juce::String (c.what) != "a link to a file not yet there")
        {
            EXPECT_EQ (statusOf (finalFile).st_mode & 07777, 0600u) << "the permissions of the file pointed to";
        }

        // Files from earlier cases stay, so the expected listing grows with each case.
        expectedFiles.add (c.link);
        expectedFiles.add (c.finalFile);
        if (c.chainedLink != nullptr)
            expectedFiles.add (c.chainedLink);
    }

    // Links to files are listed as files; no temporary file was left in either folder.
    expectedFiles.sort (false);
    EXPECT_EQ (filesIn (scratch.folder), expectedFiles);
}

TEST_F (SavingPictures, NamesUpToTheLongestTheFileSystemAllowsSave)
{
    // NAME_MAX is asked of the file system that holds the scratch folder.
    const long longestName = ::pathconf (scratch.folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
    ASSERT_GE (longestName, 255) << "these names assume the usual limit of 255 bytes";

    juce::String twoByteLetters;
    // Each "é" takes two bytes in UTF-8: 125 of them give 250 bytes, and with ".png" the name has
    // 254.
    for (int i = 0; i < 125; ++i)
        twoByteLetters += juce::String::fromUTF8 ("\xc3\xa9"); // 250 bytes of "é"

    const juce::String names[] = {
        juce::String::repeatedString ("a", 240) + ".png",
        juce::String::repeatedString ("b", 251) + ".jpg", // 255 bytes, the longest name there is
        twoByteLetters + ".png",                          // 254 bytes of two-byte characters
    };

    for (const auto& name : names)
    {
        // The trace shows the name's byte count, since the names themselves run to hundreds of
        // characters.
        SCOPED_TRACE (name.getNumBytesAsUTF8());
        const auto target = scratch.file (name);

        // Both a new file and one replaced.
        for (const bool replacing : { false, true })
        {
            // The second pass puts an old file under the same name, so the save must replace it.
            if (replacing)
                scratch.write (name, textBytes ("old picture"));

            ModalBoxAnswerer user;
            EXPECT_EQ (saveResultTo (target), SaveOutcome::written);
            EXPECT_TRUE (user.seen.empty());

            const auto written = readBytes (target);
            EXPECT_EQ (written, name.endsWith (".png") ? savedPng (resultImage) : encodeJpeg (resultImage));
            // Only the one name exists after either pass.
            EXPECT_EQ (filesIn (scratch.folder), juce::StringArray (name));
        }

        // Deleted so the next name's listing holds only its own file.
        target.deleteFile();
    }
}

TEST_F (SavingPictures, ACompletedNameThatExistsIsOnlyReplacedWhenTheUserAgrees)
{
    const auto oldBytes = textBytes ("the picture that was there first");

    struct Answer
    {
        int button; // 1: "Replace", 0: "Cancel"
        SaveOutcome outcome;
    };

    // Cancel must leave the old file, while Replace writes the new picture.
    for (const auto& answer : { Answer { 0, SaveOutcome::declined }, Answer { 1, SaveOutcome::written } })
    {
        SCOPED_TRACE (answer.button);
        // The old bytes are written again on each pass, so both answers start from the same file.
        const auto completed = scratch.write ("holiday.JPG", oldBytes);

        // The answerer presses the given button in the box it meets.
        ModalBoxAnswerer user ({ answer.button });
        // "holiday" itself is free, but it is completed to "holiday.JPG", which exists, so the
        // user must still be asked.
        EXPECT_EQ (saveResultTo (scratch.file ("holiday")), answer.outcome);

        ASSERT_EQ (user.seen.size(), 1u);
        EXPECT_EQ (user.seen[0].title, "File Already Exists");
        // The box names the completed path, not the one chosen.
        EXPECT_TRUE (user.seen[0].accessibleText.contains (completed.getFullPathName()));
        EXPECT_EQ (user.seen[0].buttons, juce::StringArray ({ "Replace", "Cancel" }));

        if (answer.outcome == SaveOutcome::declined)
            EXPECT_EQ (readBytes (completed), oldBytes);
        else
            EXPECT_EQ (readBytes (completed), encodeJpeg (resultImage));

        // Whatever the answer, no file without the extension is created.
        EXPECT_FALSE (scratch.file ("holiday").exists());
    }
}

TEST_F (SavingPictures, WithoutAResultTheSourcePictureIsWritten)
{
    // An empty result means no effect was applied.
    resultImage = {};

    ModalBoxAnswerer user;
    ASSERT_EQ (saveResultTo (scratch.file ("fresh.png")), SaveOutcome::written);

    const auto written = readBytes (scratch.file ("fresh.png"));
    EXPECT_EQ (largestChannelDifference (decodePicture (written.data(), written.size()), sourceImage), 0);
    // The save also leaves resultImage holding the source's format and pixels, not only the file.
    EXPECT_TRUE (sameFormatAndPixels (resultImage, sourceImage));
}

TEST_F (SavingPictures, ATranslucentResultReadsBackAsTheFrameworksOwnWriterStoresIt)
{
    // Premultiplied pixels of every alpha, among them fully transparent and fully opaque ones.
    resultImage = juce::Image (juce::Image::ARGB, 300, 200, true);
    {
        juce::Graphics g (resultImage);
        // The gradient runs from fully transparent red to opaque blue, so the band covers every
        // alpha.
        g.setGradientFill (juce::ColourGradient (juce::Colours::red.withAlpha (0.0f), 0, 0,
                                                 juce::Colours::blue, 300, 200, false));
        g.fillRect (0, 0, 300, 150);
        g.setColour (juce::Colours::yellow.withAlpha (0.3f));
        g.fillEllipse (50, 40, 200, 150);
    }

    ModalBoxAnswerer user;
    ASSERT_EQ (saveResultTo (scratch.file ("clear.png")), SaveOutcome::written);

    const auto written = readBytes (scratch.file ("clear.png"));
    // Decoded pixels are compared, not bytes, since the framework's own PNG writer need not
    // produce the same bytes.
    const auto frameworks = encodePng (resultImage);
    EXPECT_EQ (written, savedPng (resultImage));
    EXPECT_EQ (written[25], 6) << "colour type: 8-bit RGBA";
    EXPECT_TRUE (sameFormatAndPixels (decodePicture (written.data(), written.size()),
                                      decodePicture (frameworks.data(), frameworks.size())));
}

namespace
{
// The "Could Not Save" box names the path and gives the system's reason: the text the C library
// has for one of the given error numbers.
void expectCouldNotSaveBox (const ModalBoxAnswerer& user, const juce::File& target, std::initializer_list<int> reasons)
{
    // ASSERT returns from this helper, so seen[0] is never read when no box appeared.
    ASSERT_EQ (user.seen.size(), 1u);
    EXPECT_EQ (user.seen[0].title, "Could Not Save");
    EXPECT_TRUE (user.seen[0].accessibleText.contains (target.getFullPathName()));
    EXPECT_EQ (user.seen[0].buttons, juce::StringArray ("OK"));

    juce::StringArray reasonTexts;
    // strerror gives the C library's text for each error number, the text the box must contain.
    for (int error : reasons)
        reasonTexts.add (std::strerror (error));

    // Any one of the reasons is enough, since some failures give different errors for the
    // superuser and for anyone else.
    bool namesAReason = false;
    for (const auto& reason : reasonTexts)
        namesAReason = namesAReason || user.seen[0].accessibleText.contains (reason);

    EXPECT_TRUE (namesAReason) << "expected one of \"" << reasonTexts.joinIntoString ("\", \"") << "\" in: "
                               << user.seen[0].accessibleText;
}

// Caps the size of files this process may write, as a full disk would; SIGXFSZ is ignored so that
// the failing write returns an error instead of ending the process.
class FileSizeCap
{
public:
    explicit FileSizeCap (rlim_t bytes)
    {
        // With SIGXFSZ ignored, a write beyond the limit fails with EFBIG instead of ending the
        // test program.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit capped = previous;
        // Only the soft limit changes; the hard limit stays, so the destructor may raise the soft
        // one back.
        capped.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &capped);
    }

    ~FileSizeCap()
    {
        // The limit and the handler are restored in the reverse of the order they were set.
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace

TEST_F (SavingPictures, AWriteThatFailsHalfwayLeavesTheOldFileIntact)
{
    // The old file is a valid PNG, so a save that wrongly reports success could not hide behind
    // garbage bytes.
    const auto oldBytes = encodePng (makeTestPicture (8, 8, 7));

    // A picture of many bands stops in the middle of its picture data.
    const auto manyBands = makeTestPicture (1500, 1000, 5);
    const struct
    {
        const char* name;
        juce::Image picture;
        rlim_t cap;
    } cases[] = {
        { "safe.png", resultImage, 100 }, // the new picture needs a few hundred bytes at least
        { "safe.jpg", resultImage, 100 },
        { "large.png", manyBands, (rlim_t) savedPng (manyBands).size() / 2 },
    };

    for (const auto& c : cases)
    {
        const char* name = c.name;
        SCOPED_TRACE (name);
        const auto target = scratch.write (name, oldBytes);
        // The first two cases keep the picture SetUp made; the third swaps in the large one.
        resultImage = c.picture;

        ModalBoxAnswerer user;
        SaveOutcome outcome;
        {
            // The cap lasts only for the save; scratch writes and the deletion run without it.
            FileSizeCap cap (c.cap);
            outcome = saveResultTo (target);
        }

        EXPECT_EQ (outcome, SaveOutcome::failed);
        // EFBIG is what a write returns once the size limit is hit with SIGXFSZ ignored.
        expectCouldNotSaveBox (user, target, { EFBIG });
        EXPECT_EQ (readBytes (target), oldBytes);
        // The listing must hold only the target: no part-written temporary file was left.
        EXPECT_EQ (filesIn (scratch.folder), juce::StringArray (name));
        target.deleteFile();
    }
}

namespace
{
// Makes a folder refuse new files for as long as it lives: read-only permissions, and for the
// superuser (whom permissions do not stop) the file system's immutable flag.
class UnwritableFolder
{
public:
    explicit UnwritableFolder (const juce::File& f) : folder (f)
    {
        // Removing write permission stops users other than the superuser from creating files in
        // the folder.
        folder.setReadOnly (true);

        // If a probe file can still be created, as it can for the superuser, the immutable flag is
        // tried as well.
        if (! refusesNewFiles())
            immutable = setImmutable (true);
    }

    ~UnwritableFolder()
    {
        // The flag is cleared only if this object set it, and before write permission returns, so
        // the scratch folder can be cleaned up.
        if (immutable)
            setImmutable (false);

        folder.setReadOnly (false);
    }

    // Tries to create a file named "probe"; if that works, the probe is deleted again and false is
    // returned.
    bool refusesNewFiles() const
    {
        const auto probe = folder.getChildFile ("probe");

        if (! probe.create().wasOk())
            return true;

        probe.deleteFile();
        return false;
    }

private:
    // Returns false if the folder cannot be opened or if either ioctl fails, for example on a file
    // system without the flag.
    bool setImmutable (bool on) const
    {
        const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);

        if (fd < 0)
            return false;

        int flags = 0;
        // The current flags are read first, so only the immutable bit changes and the others stay
        // as they were.
        bool done = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close (fd);
        return done;
    }

    juce::File folder;
    bool immutable = false;
};
} // namespace

TEST_F (SavingPictures, AFolderThatCannotBeWrittenIntoLeavesTheOldFileIntact)
{
    const auto oldBytes = textBytes ("old picture");
    const auto target = scratch.write ("locked/old.png", oldBytes);
    // The folder is locked only after the old file is written into it.
    UnwritableFolder locked (target.getParentDirectory());

    // When neither permissions nor the flag stop new files, the failure this test needs cannot
    // happen, so it is skipped.
    if (! locked.refusesNewFiles())
        GTEST_SKIP() << "this file system lets the superuser write into any folder";

    ModalBoxAnswerer user;
    EXPECT_EQ (saveResultTo (target), SaveOutcome::failed);
    // Permissions stop a user; the immutable folder stops the superuser.
    expectCouldNotSaveBox (user, target, { EACCES, EPERM });
    EXPECT_EQ (readBytes (target), oldBytes);
}

TEST_F (SavingPictures, ATargetThatCannotBeAFileIsReportedWithTheReasonAndUntouched)
{
    const auto folderTarget = scratch.file ("album.png");
    folderTarget.createDirectory();
    const auto plainFile = scratch.write ("plain", textBytes ("not a folder"));
    const auto loop = scratch.file ("loop.png");
    // The link's text is its own name, so resolving it leads back to itself and fails with ELOOP.
    ASSERT_EQ (::symlink ("loop.png", loop.getFullPathName().toRawUTF8()), 0);

    // Each of these fails for the superuser as well as for anyone else.
    const struct { juce::File target; int reason; } cases[] = {
        { folderTarget, EISDIR },                          // a folder of that name
        { plainFile.getChildFile ("inside.png"), ENOTDIR }, // a file where a folder should be
        { scratch.file ("no such folder/picture.png"), ENOENT },
        { loop, ELOOP },                                   // a link that leads to itself
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target.getFullPathName());

        ModalBoxAnswerer user;
        EXPECT_EQ (saveResultTo (c.target), SaveOutcome::failed);
        expectCouldNotSaveBox (user, c.target, { c.reason });
    }

    EXPECT_TRUE (folderTarget.isDirectory());
    EXPECT_EQ (readBytes (plainFile), textBytes ("not a folder"));
    // The loop is deleted and the folder is not a file, so only "plain" remains to be listed.
    loop.deleteFile();
    EXPECT_EQ (filesIn (scratch.folder), juce::StringArray ("plain"));
}
