#!/usr/bin/env bash
# Configures and builds everything (editor, tests, benchmarks) into ./build with all cores.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --parallel "$(nproc)" -- --no-print-directory
