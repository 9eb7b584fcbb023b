#!/usr/bin/env python3
"""Runs several copies of each test program at the same time and passes only if every copy passes.

Test programs that share a scratch folder, a file name or a port fail this way by chance; programs
that keep to their own pass however many copies run beside them.

    run_side_by_side.py --copies 3 PROGRAM [PROGRAM ...]
"""

import argparse
import os
import subprocess
import sys
import tempfile


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--copies", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=900)
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="side-by-side-") as logs:
        running = []
        for program in args.programs:
            for copy in range(args.copies):
                log_path = os.path.join(logs, "%s-%d.log" % (os.path.basename(program), copy))
                log = open(log_path, "wb")
                running.append((program, copy, log_path, log,
                                subprocess.Popen([program], stdout=log, stderr=subprocess.STDOUT)))

        failed = 0
        for program, copy, log_path, log, proc in running:
            try:
                status = proc.wait(timeout=args.timeout)
            except subprocess.TimeoutExpired:
                proc.kill()
                status = proc.wait()
            log.close()
            name = "%s (copy %d of %d)" % (os.path.basename(program), copy + 1, args.copies)
            if status == 0:
                print("ok:", name)
                continue
            failed += 1
            print("FAILED: %s exited with %d; its failures:" % (name, status))
            with open(log_path, "r", errors="replace") as text:
                lines = text.read().splitlines()
            marks = ("[  FAILED  ]", "Failure", "Expected", "Which is", "actual")
            shown = [line for line in lines if any(mark in line for mark in marks)] or lines[-15:]
            for line in shown:
                print("   ", line)

        print("%d passed, %d failed" % (len(running) - failed, failed))
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
