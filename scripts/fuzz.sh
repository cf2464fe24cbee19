#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# into build-asan/ and runs each for SECONDS seconds (default 60) on its seed corpus.
#
#   bash scripts/fuzz.sh [SECONDS]
#
# Seeds are made afresh by hb_fuzz_seeds into build-asan/seeds/<target>; what a run finds
# worth keeping goes to build-asan/corpus/<target>, and a failing input to
# build-asan/findings/<target>-crash-..., which the target replays when given it as argument.
# Exits non-zero when any target found something.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build="$root/build-asan"

# The sanitized build (scripts/configure-sanitized.sh) holds the targets; after
# scripts/test-sanitizers.sh they are built already.
bash "$root/scripts/configure-sanitized.sh"
cmake --build "$build" --target hb_fuzz_all --parallel "$(nproc)"

# Memory the system libraries keep until exit (the HEVC encoder behind the HEIF seeds) is no
# finding.
export LSAN_OPTIONS="suppressions=$root/scripts/leaks.supp:print_suppressions=0"
rm -rf "$build/seeds"
QT_QPA_PLATFORM=offscreen "$build/fuzz/hb_fuzz_seeds" "$build/seeds"
mkdir -p "$build/findings"

# Scratch files of the targets go to memory when there is a tmpfs to put them on.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

# One target a processor at a time; each writes its own log.
run_target() {
  local target="$1"
  mkdir -p "$build/corpus/$target"
  # -rss_limit_mb: a few kilobytes of input must never cost more than this (the sanitizers'
  # own bookkeeping included; a run takes about 500 MB). -timeout: no input takes a second
  # here, so only a hang reaches it, also on a slow or busy machine.
  if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
      "$build/corpus/$target" "$build/seeds/$target" >"$build/$target.log" 2>&1; then
    echo "== $target: $(grep -E '^stat::number_of_executed_units' "$build/$target.log" |
      awk '{print $2}') runs in ${seconds}s, nothing found"
  else
    echo "== $target: FOUND SOMETHING"
    tail -n 60 "$build/$target.log"
    return 1
  fi
}

failed=()
running=()
mapfile -t targets <"$build/fuzz/fuzzers.txt"
for target in "${targets[@]}"; do
  [[ -z "$target" ]] && continue
  run_target "$target" &
  running+=("$!:$target")
  if ((${#running[@]} >= $(nproc))); then
    entry="${running[0]}"
    running=("${running[@]:1}")
    wait "${entry%%:*}" || failed+=("${entry#*:}")
  fi
done
for entry in "${running[@]}"; do
  wait "${entry%%:*}" || failed+=("${entry#*:}")
done

if ((${#failed[@]})); then
  echo "fuzz findings in: ${failed[*]} (inputs in $build/findings)"
  exit 1
fi
echo "fuzz: every target ran ${seconds}s without a finding"
