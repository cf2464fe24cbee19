#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (with the fuzz targets, see scripts/configure-sanitized.sh) and runs it; the
# first finding stops the test that made it, and fails it.
# Run after scripts/test.sh (which installs the packages); .ci/run does both.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-asan"
bash "$root/scripts/configure-sanitized.sh"
cmake --build "$build" --parallel "$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/scripts/leaks.supp:print_suppressions=0"
cd "$build"
# A test executable that runs for a quarter of an hour is stuck: it fails, by name.
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
