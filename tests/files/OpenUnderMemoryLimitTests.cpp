// Opening a camera-sized picture (8000 x 6000 JPEG) with little memory to spare, in processes of
// their own under an address-space limit (OpenUnderMemoryLimit.cpp): at every limit the Open either
// refuses with the memory message and the old picture intact, or opens the picture whole, and
// painting afterwards works. No limit makes the process die.

#include "PictureFiles.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// A photo-sized picture that encodes quickly: smooth gradients.
juce::Image gradientPicture (int width, int height)
{
    juce::Image picture (juce::Image::RGB, width, height, false);
    juce::Graphics g (picture);
    g.setGradientFill (juce::ColourGradient (juce::Colours::orange, 0.0f, 0.0f, juce::Colours::darkblue,
                                             (float) width, (float) height, false));
    g.fillAll();
    return picture;
}

struct ChildRun
{
    int exitCode;         // -1 when the process did not exit by itself
    juce::String output;  // what it printed, and the signal that ended it if one did
};

// Runs the test program with its standard output and errors read through a pipe. Its wait status
// is read with pclose, which, unlike juce::ChildProcess::getExitCode, tells a process ended by a
// signal from one that returned 0.
ChildRun openInChildProcess (const juce::File& picture, int headroomMegabytes)
{
    setenv ("KELM_PICTURE_TO_OPEN", picture.getFullPathName().toRawUTF8(), 1);
    setenv ("KELM_HEADROOM_MB", juce::String (headroomMegabytes).toRawUTF8(), 1);
    const auto command = "'" + std::string (KELM_OPEN_UNDER_MEMORY_LIMIT) + "' --gtest_brief=1 2>&1";
    FILE* pipe = popen (command.c_str(), "r");
    unsetenv ("KELM_PICTURE_TO_OPEN");
    unsetenv ("KELM_HEADROOM_MB");

    if (pipe == nullptr)
        return { -1, "could not start" };

    std::string output;
    char buffer[4096];

    for (std::size_t n; (n = std::fread (buffer, 1, sizeof (buffer), pipe)) > 0;)
        output.append (buffer, n);

    const int status = pclose (pipe);

    if (status != -1 && WIFEXITED (status))
        return { WEXITSTATUS (status), output };

    if (status != -1 && WIFSIGNALED (status))
        output += "\nended by signal " + std::to_string (WTERMSIG (status));

    return { -1, output };
}
} // namespace

TEST (OpenUnderMemoryLimits, RefusesForMemoryWithTheOldPictureIntactOrOpensWholeAndNeverCrashes)
{
    ScratchFolder scratch;
    juce::MemoryOutputStream jpeg;
    ASSERT_TRUE (juce::JPEGImageFormat().writeImageToStream (gradientPicture (8000, 6000), jpeg));
    const auto* start = static_cast<const std::uint8_t*> (jpeg.getData());
    const auto picture = scratch.write ("camera.jpg", Bytes (start, start + jpeg.getDataSize()));

    // Megabytes the child may map beyond what it has mapped before the Open: from less than the
    // decoded picture (144 MB) to more than everything the editor makes of it.
    for (int headroom : { 100, 200, 300, 400, 500, 700, 900, 3000 })
    {
        SCOPED_TRACE ("headroom " + std::to_string (headroom) + " MB");
        const auto run = openInChildProcess (picture, headroom);
        EXPECT_EQ (run.exitCode, 0) << run.output;

        const bool opened = run.output.contains ("outcome: opened");
        const bool refused = run.output.contains ("outcome: refused");
        EXPECT_TRUE (opened != refused) << run.output;

        if (headroom == 100)
        {
            EXPECT_TRUE (refused) << "the decoded picture alone does not fit";
        }

        if (headroom == 3000)
        {
            EXPECT_TRUE (opened) << "everything fits";
        }
    }
}
