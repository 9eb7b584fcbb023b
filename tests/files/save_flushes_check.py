#!/usr/bin/env python3
"""Runs Save tests of files_tests under strace and checks, from the system calls the real save code
makes, that every save flushes the new file to the disk before renaming it over the target, and
flushes the folder after the rename (so that after a crash the target holds the whole old picture
or the whole new one), and that a large file is flushed behind its writing rather than all at the
end. A power loss itself cannot be simulated; the order of the calls is what the file system's
guarantees rest on."""

import argparse
import os
import re
import subprocess
import sys
import tempfile

CALL = re.compile(r'^(\d+)\s+(\w+)\((.*)\)\s+=\s+(-?\d+)')
FD_PATH = re.compile(r'^(\d+)<(.*)>$')
UNFINISHED = re.compile(r'^(\d+)\s+(\w+)\((.*) <unfinished \.\.\.>$')
RESUMED = re.compile(r'^(\d+)\s+<\.\.\. (\w+) resumed>(.*)\)\s+=\s+(-?\d+)')
RENAME = re.compile(r'^(?:AT_FDCWD(?:<[^>]*>)?, )?"([^"]*)", (?:AT_FDCWD(?:<[^>]*>)?, )?"([^"]*)"')


def calls_of(log_path):
    """The completed calls in the order they returned: (name, arguments, result). A call that another
    thread's calls interrupted in the log ("<unfinished ...>", then "<... name resumed>") is put
    together again where it returned."""
    calls = []
    unfinished = {}
    with open(log_path, encoding="utf-8", errors="replace") as log:
        for line in log:
            match = UNFINISHED.match(line)
            if match:
                unfinished[match.group(1)] = (match.group(2), match.group(3))
                continue
            match = RESUMED.match(line)
            if match and match.group(1) in unfinished:
                name, start = unfinished.pop(match.group(1))
                if name == match.group(2):
                    calls.append((name, start + match.group(3), int(match.group(4))))
                continue
            match = CALL.match(line)
            if match:
                calls.append((match.group(2), match.group(3), int(match.group(4))))
    return calls


def descriptor_path(arguments):
    """The path strace -y shows for the first argument, a file descriptor."""
    match = FD_PATH.match(arguments.split(",")[0].strip())
    return os.path.normpath(match.group(2)) if match else None


# A file at least this large is flushed while it is still being written: the first time once 1 MB
# is written, then a few MB at a time.
FLUSHED_BEHIND_FROM = 3 << 20


def written_bytes(calls, path):
    return sum(r for n, a, r in calls if n == "write" and r > 0 and descriptor_path(a) == path)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tests", required=True, help="the files_tests program")
    parser.add_argument("--filter", required=True, help="the gtest filter of the Save tests to watch")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as work:
        log_path = os.path.join(work, "calls.txt")
        run = subprocess.run(
            ["strace", "-f", "-qq", "-y", "-o", log_path,
             "-e", "trace=openat,write,fsync,fdatasync,close,rename,renameat,renameat2",
             args.tests, "--gtest_filter=" + args.filter],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            print(run.stdout)
            print("FAIL: the Save tests themselves failed under strace")
            return 1
        calls = calls_of(log_path)

    failures = []
    renames = 0

    for index, (name, arguments, result) in enumerate(calls):
        if not name.startswith("rename") or result != 0:
            continue
        match = RENAME.match(arguments)
        if not match:
            continue
        source, target = (os.path.normpath(path) for path in match.groups())
        if not os.path.basename(source).startswith("."):
            continue  # not a save's temporary file
        renames += 1
        before, after = calls[:index], calls[index + 1:]

        flushed = [i for i, (n, a, r) in enumerate(before)
                   if n in ("fsync", "fdatasync") and r == 0 and descriptor_path(a) == source]
        written = [i for i, (n, a, r) in enumerate(before)
                   if n == "write" and r > 0 and descriptor_path(a) == source]
        if not flushed:
            failures.append("%s was renamed over %s without being flushed first" % (source, target))
        elif written and written[-1] > flushed[-1]:
            failures.append("%s was written to after its last flush" % source)
        elif written and written_bytes(before, source) >= FLUSHED_BEHIND_FROM and flushed[0] > written[-1]:
            failures.append("%s (%d bytes) was first flushed once it was all written, not behind the writing"
                            % (source, written_bytes(before, source)))

        folder = os.path.dirname(target)
        folder_flushed = any(n in ("fsync", "fdatasync") and r == 0 and descriptor_path(a) == folder
                             for n, a, r in after)
        if not folder_flushed:
            failures.append("the folder %s was not flushed after the rename onto %s" % (folder, target))

    if renames == 0:
        failures.append("no save renamed a temporary file over its target")

    for failure in failures:
        print("FAIL:", failure)
    print("%d saves watched, %d problems" % (renames, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
