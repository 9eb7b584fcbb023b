#!/usr/bin/env bash
# Builds the open-path fuzz target with clang (libFuzzer + AddressSanitizer + UBSan) in its own
# build folder and runs it for a bounded time over a copy of the seed pictures.
# Usage: fuzz/run_fuzz.sh [seconds]   (default 60). Crashing inputs are left in build-fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build=build-fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g -O1"

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELM_BUILD_FUZZERS=ON -DKELM_BUILD_TESTS=OFF -DKELM_BUILD_BENCHMARKS=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" --target open_path_fuzzer -j"$(nproc)"

corpus="$build/corpus"
crashes="$build/crashes"
mkdir -p "$corpus" "$crashes"
cp -n fuzz/seeds/* "$corpus"/

# One process; every input gets at most 10 s and the process at most 2 GB. libFuzzer exits with a
# non-zero status on a crash, a leak, a time-out or running out of memory.
status=0
"$build/fuzz/open_path_fuzzer" "$corpus" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$crashes/" >"$build/fuzz.log" 2>&1 || status=$?
grep -E "^#[0-9]+ +(INITED|DONE)|stat::|ERROR|runtime error" "$build/fuzz.log" || true

if [ "$status" -ne 0 ] || grep -qE "ERROR:|runtime error" "$build/fuzz.log"; then
  echo "fuzzing found a problem; see $build/fuzz.log and $crashes/" >&2
  exit 1
fi
echo "no crash in ${seconds} s"
