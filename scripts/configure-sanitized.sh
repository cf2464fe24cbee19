#!/usr/bin/env bash
# Configures build-asan/: every target built by clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, plus libFuzzer's coverage, so that one build holds both the
# sanitized test suite (scripts/test-sanitizers.sh) and the fuzz targets (scripts/fuzz.sh).
# -O1 keeps the build and its runs quick; line tables (-g1) are all a finding's stack needs.
# Benchmarks are not tests.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-asan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DCMAKE_CXX_COMPILER=clang++-14 -DHAKUBETA_FUZZ=ON -DHB_BUILD_BENCHMARKS=OFF >/dev/null
