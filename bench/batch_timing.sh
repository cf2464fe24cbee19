#!/usr/bin/env bash
# Times a batch of hakubeta-render: ROWS rows (default 200) of a 1920 x 400 banner with five
# two-line entries at 36 points (all eight outline copies 2 pixels out, a level-4 multiply
# shadow at (2, 2)), two of them filled from the table, written as JPEG; once with -j 1 and
# once with -j 2, and the peak memory of each. Run on purpose, from a Release build:
#   bash bench/batch_timing.sh build/cli/hakubeta-render [ROWS] [PAIRS]
# The two run in PAIRS interleaved pairs (default 5; which goes first alternates), so that a
# machine whose load changes meanwhile slows both alike; the medians of wall and processor
# time and the speed-up of -j 2 over -j 1 are printed. hyperfine's report follows when it is
# installed (one command after the other, not interleaved).
set -euo pipefail
render="$(realpath "${1:?path of hakubeta-render}")"
rows="${2:-200}"
pairs="${3:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$rows" <<'PY'
import struct, sys, random
work, rows = sys.argv[1], int(sys.argv[2])
w, h = 1920, 400
random.seed(7)
pixels = bytearray()
for y in range(h):
    for x in range(w):
        g = random.randrange(16)
        pixels += bytes(((x * 255 // w + g) & 255, (y * 255 // h + g) & 255,
                         ((x + y) * 255 // (w + h) + g) & 255))
with open(f"{work}/base.bmp", "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54))
    f.write(struct.pack("<IiiHHIIiiII", 40, w, -h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0))
    f.write(pixels)
frames = [(-2, -2), (0, -2), (2, -2), (-2, 0), (2, 0), (-2, 2), (0, 2), (2, 2)]
texts = ["{title}##CRLF##ヘッダー画像", "{sub}##CRLF##Hakubeta 7号", "固定の見出し 3##CRLF##二行目",
         "固定の見出し 4##CRLF##二行目", "固定の見出し 5##CRLF##二行目"]
lines = []
for i, text in enumerate(texts):
    fields = [text, "clWhite", "36", "IPAPGothic", "4", "0", "1", "clBlack", "2", "2", "4", "0",
              str(40 + (i % 3) * 620), str(30 + (i // 3) * 190)]
    for dx, dy in frames:
        fields += ["clBlack", str(dx), str(dy), "1"]
    lines.append("\t".join(fields))
with open(f"{work}/banner.hbproj", "w", encoding="utf-8") as f:
    f.write("HakubetaProject\t1\nBase\tbase.bmp\n")
    for line in lines:
        f.write(f"Entry\t{line}\n")
with open(f"{work}/titles.csv", "w", encoding="utf-8") as f:
    f.write("title,sub\n")
    for r in range(1, rows + 1):
        f.write(f"記事 {r} の見出し,\"副題 {r}, その{r % 7}\"\n")
PY

command_for() { # jobs
  echo "'$render' '$work/banner.hbproj' --data '$work/titles.csv'" \
       "-o '$work/out$1/{row}.jpg' -j $1 --quiet"
}
# Before each timed run, outside its time: the last run's pictures removed and everything
# written so far on the disk, so that no run pays for the one before.
clean_for() { # jobs
  echo "rm -rf '$work/out$1' && sync"
}

python3 - "$pairs" "$(command_for 1)" "$(command_for 2)" "$(clean_for 1)" "$(clean_for 2)" <<'PY'
import os, statistics, subprocess, sys, time
pairs, one, two = int(sys.argv[1]), sys.argv[2], sys.argv[3]
clean = {one: sys.argv[4], two: sys.argv[5]}

def once(cmd):
    subprocess.run(["bash", "-c", clean[cmd]], check=True)
    start = time.perf_counter()
    proc = subprocess.Popen(["bash", "-c", cmd])
    _, status, usage = os.wait4(proc.pid, 0)
    if status != 0:
        sys.exit(f"failed: {cmd}")
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime

times = {1: [], 2: []}
for i in range(pairs):
    for jobs in ((1, 2) if i % 2 == 0 else (2, 1)):
        times[jobs].append(once(one if jobs == 1 else two))
med = statistics.median
print(f"{pairs} interleaved pairs, medians:")
for jobs in (1, 2):
    print(f"  -j {jobs}: wall {med(t[0] for t in times[jobs]):7.2f} s"
          f"   cpu {med(t[1] for t in times[jobs]):7.2f} s")
print(f"  -j 2 is {med(t[0] for t in times[1]) / med(t[0] for t in times[2]):.2f}x -j 1 (wall)")
PY

if command -v hyperfine >/dev/null; then
  hyperfine --warmup 1 --runs 5 --prepare "$(clean_for 1)" "$(command_for 1)" \
    --prepare "$(clean_for 2)" "$(command_for 2)"
else
  for j in 1 2; do
    bash -c "$(clean_for "$j")"
    echo "-j $j"
    time bash -c "$(command_for "$j")"
  done
fi
for j in 1 2; do
  bash -c "$(clean_for "$j")"
  /usr/bin/time -f "-j $j: peak memory %M KiB, %e s" bash -c "$(command_for "$j")"
done
cmp -s <(cd "$work/out1" && cat $(ls)) <(cd "$work/out2" && cat $(ls)) &&
  echo "-j 1 and -j 2 wrote the same bytes ($(ls "$work/out1" | wc -l) files)"
