#!/usr/bin/env bash
# Sets everything up, builds, and runs every test. GUI tests run on Qt's offscreen platform,
# so no display is needed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
cd "$root/build"
# A test that runs for five minutes is stuck: it fails, by name, and the rest go on.
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
