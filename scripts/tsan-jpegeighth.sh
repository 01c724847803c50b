#!/usr/bin/env bash
# Runs the quick 1/8 JPEG decoder's threads under ThreadSanitizer for the
# given number of seconds (default 60): JPEGs of every layout it reads are
# made with libvips' command-line tools, then decoded, and ever more mutated,
# on one thread and on four (parts of a few bytes each, so that every thread
# but the first starts on a guess). Any data race, crash or disagreement
# between the two stops it.
#   scripts/tsan-jpegeighth.sh [seconds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
"$root/scripts/install-deps.sh"
out="$root/build-tsan"
mkdir -p "$out/seeds"
clang++ -std=c++20 -O1 -g -fsanitize=thread -DKELBRIN_EIGHTH_DRIVER -I "$root/src" \
  "$root/src/engine/jpegeighth.cpp" "$root/tests/fuzz/fuzz_jpegeighth.cpp" \
  -o "$out/tsan_jpegeighth" -pthread
# a textured picture, then one JPEG of each kind of layout
python3 - "$out/seeds/picture.ppm" <<'PY'
import math, sys
w, h = 333, 250
rows = bytearray()
for y in range(h):
    for x in range(w):
        rows += bytes((int(127 + 120 * math.sin(x / 7.0)) & 255,
                       (x * y) & 255, int(127 + 120 * math.cos(y / 5.0)) & 255))
open(sys.argv[1], "wb").write(b"P6\n%d %d\n255\n" % (w, h) + rows)
PY
seeds=()
for options in "Q=75" "Q=95,subsample_mode=off" "Q=60,restart_interval=3" "Q=85,optimize_coding"; do
  name="$out/seeds/${options//[=,]/-}.jpg"
  vips copy "$out/seeds/picture.ppm" "$name[$options]"
  seeds+=("$name")
done
vips colourspace "$out/seeds/picture.ppm" "$out/seeds/grey.v" b-w
vips copy "$out/seeds/grey.v" "$out/seeds/grey.jpg[Q=80]"
seeds+=("$out/seeds/grey.jpg")
TSAN_OPTIONS="halt_on_error=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}" \
  "$out/tsan_jpegeighth" "$seconds" "${seeds[@]}"
