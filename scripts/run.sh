#!/usr/bin/env bash
# Sets up a new machine, builds the editor and starts it.
# Without a display (no $DISPLAY) it starts the editor inside a virtual X server:
#   xvfb-run -a -s "-screen 0 1920x1080x24" build/KelmGlimora
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --parallel "$(nproc)" --target KelmGlimora -- --no-print-directory
if [ -n "${DISPLAY:-}" ]; then
  exec build/KelmGlimora "$@"
else
  echo "No display found: running the editor under xvfb-run (a virtual screen 1920x1080)." >&2
  exec xvfb-run -a -s "-screen 0 1920x1080x24" build/KelmGlimora "$@"
fi
