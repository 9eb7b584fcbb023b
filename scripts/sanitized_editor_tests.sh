#!/usr/bin/env bash
# Builds the editor's unit tests with AddressSanitizer and UBSan in a build folder of their own
# (build-asan/) and runs them on a virtual screen: a component or view used after it was deleted
# stops the run with the stacks of the use and of the deletion. Not part of the test command: a
# fresh sanitized build of the framework takes about ten minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=build-asan
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -g -O1"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELM_BUILD_BENCHMARKS=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" --target editor_tests --parallel "$(nproc)" -- --no-print-directory

UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  xvfb-run -a -s "-screen 0 1920x1080x24" "$build/tests/editor/editor_tests"
