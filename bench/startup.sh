#!/usr/bin/env bash
# What a small job costs beyond its pixels. The standard job (sharpen once,
# brightness +10, the text watermark, resize to 1600 x 1200 keeping the ratio,
# JPEG quality 75) on 2 MP JPEGs (1732 px on the long side, made from the
# corpus' photos):
#   one photo    kelbrin --process of one photo, against `vips thumbnail` of
#                the same photo to the same size and quality (decode, resize,
#                encode: the least any tool does), and against the same run
#                with the libraries the command loaded at start before it
#                left them to the window and to first use (the widget
#                libraries, LibRaw, libheif, libjxl, ImageMagick: preloaded);
#   batch of 20  the same job over 20 such photos, CPU ms per megapixel,
#                against the libjpeg-turbo floor: djpeg of every source and
#                cjpeg (quality 75, optimised tables, as we save) of the
#                job's output pixels, made beforehand as PPMs, one process
#                each as the tools come.
# Each figure is the median of ROUNDS runs, the tools interleaved round by
# round; CPU is the task clock of the process and its children.
#
# Usage: bench/startup.sh            (ROUNDS=11 CORPUS=/tmp/corpus)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORPUS=${CORPUS:-/tmp/corpus}
ROUNDS=${ROUNDS:-11}
OUT=${OUT:-/tmp/kelbrin-startup}
export CORPUS

. "$root/bench/common.sh"
need_packages libvips-tools libjpeg-turbo-progs linux-perf fonts-dejavu-core
need_corpus
build_kelbrin
# what every run loaded at start before
BEFORE="libQt6Widgets.so.6 libQt6Gui.so.6 libQt6DBus.so.6 libraw_r.so.20 libheif.so.1 libjxl.so.0.7 libMagickCore-6.Q16.so.6"

rm -rf "$OUT"
mkdir -p "$OUT/small"
mapfile -t sources < <(ls "$CORPUS"/jpeg24/*.jpg | head -n 20)
for f in "${sources[@]}"; do
  vips thumbnail "$f" "$OUT/small/$(basename "$f")[Q=92]" 1732 --size down
done
mapfile -t small < <(ls "$OUT"/small/*.jpg)
# the floor's input: each photo's pixels at the job's output size
mkdir -p "$OUT/floor-ppm"
for f in "${small[@]}"; do
  vips thumbnail "$f" "$OUT/floor-ppm/$(basename "$f" .jpg).ppm" 1600 --height 1200
done
floor() {
  local f
  for f in "$OUT"/small/*.jpg; do djpeg "$f" >/dev/null; done
  for f in "$OUT"/floor-ppm/*.ppm; do cjpeg -quality 75 -optimize "$f" >/dev/null; done
}
export -f floor
export OUT
megapixels=$(for f in "${small[@]}"; do vipsheader -f width "$f"; vipsheader -f height "$f"; done |
  paste - - | awk '{ s += $1 * $2 } END { printf "%.2f", s / 1e6 }')
one=${small[0]}
oneMp=$(echo "$(vipsheader -f width "$one") * $(vipsheader -f height "$one") / 1000000" | bc -l)

write_project "$OUT/one.kbpj" "$OUT/out-one" 4 13 "" "$STANDARD_CHAIN" "$one"
write_project "$OUT/batch.kbpj" "$OUT/out-batch" 4 13 "" "$STANDARD_CHAIN" "${small[@]}"

# run LABEL COMMAND...: appends "wall_ms cpu_ms" to $OUT/LABEL (CPU: the
# task clock of the command and its children, to the microsecond)
run() {
  local label=$1 start end
  shift
  rm -rf "$OUT"/out-*
  start=$(date +%s%N)
  perf stat -x, -e task-clock -o "$OUT/time" "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000000 )) $(awk -F, '/task-clock/ { printf "%.0f", $1 }' "$OUT/time")" \
    >>"$OUT/$label"
}

for ((r = 0; r < ROUNDS; r++)); do
  run thumbnail vips thumbnail "$one" "$OUT/out-thumb.jpg[Q=75]" 1600 --height 1200
  run one "$KELBRIN" --process "$OUT/one.kbpj" --quiet
  run one-before env LD_PRELOAD="$BEFORE" "$KELBRIN" --process "$OUT/one.kbpj" --quiet
  run batch "$KELBRIN" --process "$OUT/batch.kbpj" --quiet
  run batch-before env LD_PRELOAD="$BEFORE" "$KELBRIN" --process "$OUT/batch.kbpj" --quiet
  run floor bash -c floor
done

med() { cut -d' ' -f"$2" "$OUT/$1" | median; }
printf '%-44s %8s %8s\n' "" "wall ms" "CPU ms"
for label in thumbnail one one-before batch batch-before floor; do
  case $label in
    thumbnail) name="vips thumbnail, one photo" ;;
    one) name="kelbrin --process, one photo" ;;
    one-before) name="the same, start-up libraries as before" ;;
    batch) name="kelbrin --process, 20 photos" ;;
    batch-before) name="the same, start-up libraries as before" ;;
    floor) name="libjpeg-turbo floor, 20 photos" ;;
  esac
  printf '%-44s %8s %8s\n' "$name" "$(med $label 1)" "$(med $label 2)"
done
t_wall=$(med thumbnail 1) t_cpu=$(med thumbnail 2)
printf '\none photo (%.2f MP): wall %.2f x, CPU %.2f x vips thumbnail (before: %.2f x, %.2f x)\n' "$oneMp" \
  "$(echo "$(med one 1) / $t_wall" | bc -l)" "$(echo "$(med one 2) / $t_cpu" | bc -l)" \
  "$(echo "$(med one-before 1) / $t_wall" | bc -l)" "$(echo "$(med one-before 2) / $t_cpu" | bc -l)"
printf 'batch (%s MP): %.1f CPU ms per MP (before: %.1f; floor: %.1f)\n' "$megapixels" \
  "$(echo "$(med batch 2) / $megapixels" | bc -l)" "$(echo "$(med batch-before 2) / $megapixels" | bc -l)" \
  "$(echo "$(med floor 2) / $megapixels" | bc -l)"
