#!/usr/bin/env bash
# Sets up a new machine, builds, and runs the whole test suite (the GUI tests run under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
cd build
if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
  ctest --output-on-failure --parallel "$(nproc)"
else
  xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --parallel "$(nproc)"
fi
