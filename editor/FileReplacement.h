#pragma once
// Replacing what a file holds without ever leaving it half written, keeping what the old file had.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

// Puts `size` bytes into the file at `target` so that, even after a crash or a power loss, that file
// holds either its complete old content or the complete new one:
// - a symbolic link at `target` (or a chain of them) is followed, and the file it ends at is the one
//   replaced; the links stay as they are;
// - the bytes go into a new temporary file in that file's folder, whose name fits the folder's
//   limit on name length however long the file's own name is;
// - the temporary file takes the old file's permission bits and, where the process may set them,
//   its owner and group (a new file gets 0644 less the umask);
// - it is flushed to the disk, renamed over the file, and then the folder is flushed, so that the
//   rename itself is on the disk.
// On failure nothing at `target` has changed, no temporary file is left behind, and the result's
// error message is the system's reason, such as "Permission denied" or "No space left on device".
juce::Result replaceFileContents (const juce::File& target, const void* data, std::size_t size);

// Appends bytes to the new file; false once they could not be written (then nothing more is).
using AppendToFile = std::function<bool (const void* data, std::size_t size)>;

// As replaceFileContents, with the new content written by `produce` through the function it is
// given, as it makes it: the file is written while the content is still being made. When `produce`
// fails, or an append does, nothing at `target` changes, and the result is the append's error, or
// else `produce`'s result.
juce::Result replaceFileContentsWith (const juce::File& target, const std::function<juce::Result (const AppendToFile&)>& produce);
