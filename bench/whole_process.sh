#!/usr/bin/env bash
# One banner as a whole process: hakubeta-render against ImageMagick's convert doing the
# same work. The banner is the one of batch_timing.sh: a 1920 x 400 JPEG base with five
# two-line captions at 36 points (48 pixels) in white, each with all eight outline copies in
# black 2 pixels out and a black level-4 shadow (a 9 x 9 box average) multiplied on at
# (2, 2), saved as JPEG at quality 100 (4:2:0, floating-point DCT). ImageMagick draws each
# caption's shadow on a white label of its own, averages it with a 9 x 9 box and multiplies
# it on, then the eight outline copies and the text itself.
#
# The two commands run in interleaved pairs (RUNS pairs, default 30, after 3 warm-up pairs),
# so that a machine whose load changes meanwhile slows both alike; the medians of wall and
# processor time (user + system) and their ratios are printed. With hyperfine installed its
# own report of both commands follows (one after the other, not interleaved). Run on
# purpose, from a Release build:
#   bash bench/whole_process.sh build/cli/hakubeta-render [RUNS]
# ImageMagick (and hyperfine) are installed when missing: they are needed by this
# benchmark only, never by the program or its tests.
set -euo pipefail
render="$(realpath "${1:?path of hakubeta-render}")"
runs="${2:-30}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

install_missing() { # package...
  local sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "$@"
}
# ImageMagick's own program: "magick" (version 7), else Debian's convert of version 6.
find_imagemagick() {
  command -v magick || command -v convert-im6.q16 || command -v convert || true
}
im="$(find_imagemagick)"
if [[ -z "$im" ]]; then
  install_missing imagemagick
  im="$(find_imagemagick)"
fi
command -v hyperfine >/dev/null || install_missing hyperfine || true
font="$(fc-match -f '%{file}' IPAPGothic)"

python3 - "$work" <<'PY'
import struct, sys, random
work = sys.argv[1]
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
lines = []
for i in range(5):
    fields = [f"見出し {i + 1} ヘッダー画像##CRLF##Hakubeta 7号 サンプル", "clWhite", "36",
              "IPAPGothic", "4", "0", "1", "clBlack", "2", "2", "4", "0",
              str(40 + (i % 3) * 620), str(30 + (i // 3) * 190)]
    for dx, dy in frames:
        fields += ["clBlack", str(dx), str(dy), "1"]
    lines.append("\t".join(fields))
with open(f"{work}/banner.hbproj", "w", encoding="utf-8") as f:
    f.write("HakubetaProject\t1\nBase\tbase.jpg\n")
    for line in lines:
        f.write(f"Entry\t{line}\n")
PY
# The base as a photograph comes: a JPEG (made once, untimed).
"$im" "$work/base.bmp" -quality 95 "$work/base.jpg"

# ImageMagick's command line, written to a file of arguments one a line.
python3 - "$work" "$font" <<'PY'
import sys
work, font = sys.argv[1], sys.argv[2]
frames = [(-2, -2), (0, -2), (2, -2), (-2, 0), (2, 0), (-2, 2), (0, 2), (2, 2)]
args = [f"{work}/base.jpg", "-gravity", "NorthWest", "-font", font, "-pointsize", "48",
        "-interline-spacing", "4", "-define", "convolve:scale=!"]
for i in range(5):
    x, y = 40 + (i % 3) * 620, 30 + (i // 3) * 190
    text = f"見出し {i + 1} ヘッダー画像\nHakubeta 7号 サンプル"
    # The shadow: the text in black on a white label with room for the blur, averaged and
    # multiplied on at the shadow's offset.
    args += ["(", "-background", "white", "-fill", "black", f"label:{text}", "-bordercolor",
             "white", "-border", "4", "-morphology", "Convolve", "Square:4", ")",
             "-geometry", f"+{x + 2 - 4}+{y + 2 - 4}", "-compose", "Multiply", "-composite",
             "-compose", "Over"]
    args += ["-fill", "black"]
    for dx, dy in frames:
        args += ["-annotate", f"{x + dx:+d}{y + dy:+d}", text]
    args += ["-fill", "white", "-annotate", f"+{x}+{y}", text]
args += ["-sampling-factor", "2x2,1x1,1x1", "-define", "jpeg:dct-method=float", "-quality", "100",
         f"{work}/magick.jpg"]
with open(f"{work}/magick.args", "w", encoding="utf-8") as f:
    f.write("\0".join(args))
PY

cat >"$work/magick.sh" <<SH
#!/bin/sh
exec xargs -0 -a '$work/magick.args' '$im'
SH
chmod +x "$work/magick.sh"
render_cmd=("$render" "$work/banner.hbproj" -o "$work/render.jpg" --overwrite --quiet)
magick_cmd=(xargs -0 -a "$work/magick.args" "$im")

# Both must work before anything is timed.
"${render_cmd[@]}"
"${magick_cmd[@]}"
echo "hakubeta-render: $(stat -c %s "$work/render.jpg") bytes; ImageMagick ($im): $(stat -c %s "$work/magick.jpg") bytes"

python3 - "$runs" "$work" -- "${render_cmd[@]}" -- "${magick_cmd[@]}" <<'PY'
import os, statistics, subprocess, sys, time
runs = int(sys.argv[1])
rest = sys.argv[3:]
split = rest.index("--", 1)
render, magick = rest[1:split], rest[split + 1:]

def once(cmd):
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{cmd[0]} failed")
    return wall, usage.ru_utime + usage.ru_stime

for _ in range(3):
    once(render), once(magick)
r_wall, r_cpu, m_wall, m_cpu = [], [], [], []
for i in range(runs):
    # Alternate which goes first, so neither always follows the other.
    pair = (render, magick) if i % 2 == 0 else (magick, render)
    for cmd in pair:
        wall, cpu = once(cmd)
        (r_wall if cmd is render else m_wall).append(wall)
        (r_cpu if cmd is render else m_cpu).append(cpu)
med = statistics.median
print(f"{runs} interleaved pairs, medians:")
print(f"  hakubeta-render  wall {med(r_wall) * 1000:7.1f} ms   cpu {med(r_cpu) * 1000:7.1f} ms")
print(f"  ImageMagick      wall {med(m_wall) * 1000:7.1f} ms   cpu {med(m_cpu) * 1000:7.1f} ms")
print(f"  ratio (hakubeta-render / ImageMagick): wall {med(r_wall) / med(m_wall):.3f}x"
      f"   cpu {med(r_cpu) / med(m_cpu):.3f}x")
PY

if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 3 --runs "$runs" "${render_cmd[*]}" "$work/magick.sh"
fi
