#include "FileReplacement.h"

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The kernel follows at most this many links in one path; more means a loop.
constexpr int maxLinksFollowed = 40;

// A new file's permission bits before the umask, as the framework's own file streams create them.
constexpr mode_t newFileMode = 0644;

juce::Result failureFrom (int error)
{
    return juce::Result::fail (juce::String (std::strerror (error)));
}

std::string folderOf (const std::string& path)
{
    const auto slash = path.rfind ('/');

    if (slash == std::string::npos)
        return ".";

    return slash == 0 ? std::string ("/") : path.substr (0, slash);
}

std::string nameOf (const std::string& path)
{
    const auto slash = path.rfind ('/');
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

// Follows the symbolic links at `path` to the path of the file they end at, which need not exist.
// Returns 0, or ELOOP when the links go round in a circle.
int followLinks (std::string& path)
{
    for (int followed = 0; followed < maxLinksFollowed; ++followed)
    {
        struct stat info {};

        // Anything that is not a link (nothing at all included) ends the walk; the calls that use the
        // path report whatever is wrong with it.
        if (::lstat (path.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return 0;

        char destination[PATH_MAX];
        const auto length = ::readlink (path.c_str(), destination, sizeof (destination) - 1);

        if (length < 0)
            return errno;

        const std::string linked (destination, (size_t) length);
        path = linked.front() == '/' ? linked : folderOf (path) + "/" + linked;
    }

    return ELOOP;
}

// The first `maxBytes` bytes of a UTF-8 name or less, never cutting a character in two.
std::string shortenedName (const std::string& name, size_t maxBytes)
{
    if (name.size() <= maxBytes)
        return name;

    size_t end = maxBytes;

    while (end > 0 && (static_cast<unsigned char> (name[end]) & 0xc0) == 0x80)
        --end;

    return name.substr (0, end);
}

// A hidden name in the file's folder, made from the file's name, that is no longer than the longest
// name that folder allows: "." + name (shortened) + "." + 8 hex digits + ".tmp".
std::string temporaryPathBeside (const std::string& path)
{
    const auto folder = folderOf (path);
    const long folderLimit = ::pathconf (folder.c_str(), _PC_NAME_MAX);
    const size_t nameLimit = folderLimit > 0 ? (size_t) folderLimit : (size_t) NAME_MAX;

    const auto tag = juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).paddedLeft ('0', 8);
    const std::string suffix = "." + tag.toStdString() + ".tmp";
    const size_t fixedBytes = 1 + suffix.size();
    const auto name = shortenedName (nameOf (path), nameLimit > fixedBytes ? nameLimit - fixedBytes : 0);

    return folder + "/." + name + suffix;
}

// Flushes what a file holds so far to the disk on a thread of its own while more is written to it.
// A flush takes about as long as the data written since the one before needs to reach the disk
// (15-20 ms for 25 MB here), so when a large file is written in pieces, most of that time passes
// while its later pieces are still being made, and the last flush before the rename has little
// left. One flush is under way at a time: a request waits for the one before it to end, which it
// almost always has, since making the next few MB takes longer than flushing them; on a busy
// machine this keeps the flushes from falling behind the writing. The thread is started by the
// first request, so a small file never has one; where none can be started, the last flush does it
// all, as it would anyway.
class FlushBehind
{
public:
    explicit FlushBehind (int fileDescriptor) : descriptor (fileDescriptor) {}

    ~FlushBehind() { stop(); }

    FlushBehind (const FlushBehind&) = delete;
    FlushBehind& operator= (const FlushBehind&) = delete;

    // Waits for the flush asked for last (if any) to end, then asks for what the file holds now to be
    // flushed. Calls come one at a time, as the file's appends do.
    void ask()
    {
        if (! thread.joinable())
        {
            try
            {
                thread = std::thread ([this] { run(); });
            }
            catch (...) // no thread to be had (memory, or the process's limit)
            {
                return;
            }
        }

        std::unique_lock<std::mutex> lock (mutex);
        flushed.wait (lock, [this] { return ! asked; });
        asked = true;
        lock.unlock();
        wake.notify_one();
    }

    // Waits for the flush under way and ends the thread. Returns 0, or the error of a flush.
    int stop()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }

        wake.notify_one();

        if (thread.joinable())
            thread.join();

        return error;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock (mutex);

        for (;;)
        {
            wake.wait (lock, [this] { return asked || stopping; });

            if (stopping)
                return;

            lock.unlock();
            const int result = ::fdatasync (descriptor) == 0 ? 0 : errno;
            lock.lock();

            if (error == 0)
                error = result;

            asked = false;
            flushed.notify_one();
        }
    }

    const int descriptor;
    std::mutex mutex;
    std::condition_variable wake, flushed; // the thread's and the writer's
    bool asked = false, stopping = false; // asked: a flush is asked for or under way
    int error = 0; // the first flush's error, under the mutex
    std::thread thread;
};

// The temporary file from creation to rename: closed, and removed unless it has been renamed over
// the target, when it goes out of scope.
class TemporaryReplacement
{
public:
    TemporaryReplacement() = default;
    TemporaryReplacement (const TemporaryReplacement&) = delete;
    TemporaryReplacement& operator= (const TemporaryReplacement&) = delete;

    ~TemporaryReplacement()
    {
        close();

        if (! path.empty())
            ::unlink (path.c_str());
    }

    // Creates a new file beside `targetPath` with the given permission bits; 0 or the error.
    int create (const std::string& targetPath, mode_t mode)
    {
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const auto candidate = temporaryPathBeside (targetPath);
            descriptor = ::open (candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);

            if (descriptor >= 0)
            {
                path = candidate;
                flushBehind = std::make_unique<FlushBehind> (descriptor);
                return 0;
            }

            if (errno != EEXIST)
                return errno;
        }

        return EEXIST;
    }

    // Gives the file the owner, group and permission bits of `old`, as far as the process may:
    // where it may not change the owner it still tries the group. The permission bits are set last,
    // since changing the owner clears the set-user-ID and set-group-ID bits. 0 or the error.
    int takeOwnerAndPermissionsOf (const struct stat& old)
    {
        if (::fchown (descriptor, old.st_uid, old.st_gid) != 0)
            (void) ::fchown (descriptor, (uid_t) -1, old.st_gid);

        return ::fchmod (descriptor, old.st_mode & 07777) == 0 ? 0 : errno;
    }

    // Appends the bytes; 0 or the error. Every few MB what the file holds so far is flushed behind
    // the writing, so that little is left to wait for when the file is flushed.
    int append (const void* data, size_t size)
    {
        const auto* bytes = static_cast<const char*> (data);

        while (size > 0)
        {
            const auto written = ::write (descriptor, bytes, size);

            if (written < 0)
            {
                if (errno == EINTR)
                    continue;

                return errno;
            }

            bytes += written;
            size -= (size_t) written;
            appended += (off_t) written;
        }

        if (appended - flushAskedAt >= flushGapAfter (flushAskedAt))
        {
            flushBehind->ask();
            flushAskedAt = appended;
        }

        return 0;
    }

    // Flushes the file to the disk and closes it; 0 or the error.
    int flush()
    {
        if (const int error = flushBehind->stop())
            return error;

        if (::fsync (descriptor) != 0)
            return errno;

        return close();
    }

    // Renames the file over `targetPath`; from then on it is no longer removed. 0 or the error.
    int renameOver (const std::string& targetPath)
    {
        if (::rename (path.c_str(), targetPath.c_str()) != 0)
            return errno;

        path.clear();
        return 0;
    }

private:
    int close()
    {
        if (descriptor < 0)
            return 0;

        flushBehind.reset(); // its thread uses the descriptor

        const int result = ::close (descriptor);
        descriptor = -1;
        return result == 0 ? 0 : errno;
    }

    // How much is written between two flushes behind the writing: 1 MB at first, so that a file of
    // a few MB (a full-HD screenshot's PNG) has most of it flushed while the rest is being made;
    // 4 MB from 4 MB on, since each flush has a cost of its own (flushes every MB make a 25 MB
    // file's save several ms slower).
    static off_t flushGapAfter (off_t askedAt) noexcept
    {
        return askedAt < (4 << 20) ? 1 << 20 : 4 << 20;
    }

    std::string path;
    int descriptor = -1;
    std::unique_ptr<FlushBehind> flushBehind; // made with the file
    off_t appended = 0, flushAskedAt = 0;
};

// The file a save replaces, held open from before the rename: when it goes out of scope it is let
// go on a thread of its own, so that giving its blocks back to the file system does not hold up
// the save (or at once, where no thread can be started).
class ReplacedFile
{
public:
    explicit ReplacedFile (const std::string& path)
        : descriptor (path.empty() ? -1 : ::open (path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK))
    {
    }

    ~ReplacedFile()
    {
        if (descriptor < 0)
            return;

        try
        {
            std::thread ([d = descriptor] { ::close (d); }).detach();
        }
        catch (...)
        {
            ::close (descriptor);
        }
    }

    ReplacedFile (const ReplacedFile&) = delete;
    ReplacedFile& operator= (const ReplacedFile&) = delete;

private:
    const int descriptor;
};

// Flushes a folder's entries (such as a rename just done in it) to the disk. Not every file system
// can flush a folder, and the new file is in place whatever this returns, so the result is not used.
void flushFolder (const std::string& folder)
{
    const int descriptor = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (descriptor < 0)
        return;

    (void) ::fsync (descriptor);
    ::close (descriptor);
}
} // namespace

juce::Result replaceFileContentsWith (const juce::File& target, const std::function<juce::Result (const AppendToFile&)>& produce)
{
    auto path = target.getFullPathName().toStdString();

    if (const int error = followLinks (path))
        return failureFrom (error);

    struct stat old {};
    const bool replacing = ::stat (path.c_str(), &old) == 0;

    if (replacing && S_ISDIR (old.st_mode))
        return failureFrom (EISDIR);

    TemporaryReplacement temporary;

    // Until it has the old file's permissions, the temporary file is readable by its owner alone.
    if (const int error = temporary.create (path, replacing ? S_IRUSR | S_IWUSR : newFileMode))
        return failureFrom (error);

    if (replacing)
        if (const int error = temporary.takeOwnerAndPermissionsOf (old))
            return failureFrom (error);

    // The first error of an append is the reason the new content could not be written.
    int appendError = 0;
    const AppendToFile append = [&temporary, &appendError] (const void* data, std::size_t size) {
        if (appendError == 0)
            appendError = temporary.append (data, size);

        return appendError == 0;
    };

    const auto produced = produce (append);

    if (appendError != 0)
        return failureFrom (appendError);

    if (produced.failed())
        return produced;

    if (const int error = temporary.flush())
        return failureFrom (error);

    // The old file's blocks go back to the file system when its last reference goes, which takes
    // several ms for a camera-sized picture: a regular file is held open across the rename and let
    // go after.
    const ReplacedFile replaced (replacing && S_ISREG (old.st_mode) ? path : std::string());

    if (const int error = temporary.renameOver (path))
        return failureFrom (error);

    flushFolder (folderOf (path));
    return juce::Result::ok();
}

juce::Result replaceFileContents (const juce::File& target, const void* data, std::size_t size)
{
    return replaceFileContentsWith (target, [data, size] (const AppendToFile& append) {
        append (data, size); // a failure is the append's own
        return juce::Result::ok();
    });
}
