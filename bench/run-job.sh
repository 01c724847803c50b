#!/usr/bin/env bash
# Times the standard job over the 24 MP photos of the benchmark corpus:
# sharpen once, brightness +10, "© 2026 Sample" in white 48 px at the bottom
# right, resize to 1600 pixels wide keeping the ratio (1600 x 1067 for the
# landscape photos), JPEG quality 75.
#
# Tools, interleaved round by round: kelbrin --process on two cores and on one
# (taskset), ImageMagick's mogrify and GraphicsMagick's gm mogrify (two
# processes each, every other file) running the same job (kelbrin's own
# sharpen kernel, an added brightness, the same output size: see jobs.sh),
# and the libjpeg-turbo floor (decode the sources, encode the pixels of the
# job's output size, two processes). Prints the median wall and CPU seconds,
# photos per second, peak memory, the wall and CPU ratios to kelbrin, and the
# mean SSIM of each tool's outputs against an exact float reference of the
# job (computed with libvips in float, the bottom 100 rows, where the text
# is, left out), so that no tool is faster for doing less.
#
# Usage: bench/run-job.sh            (ROUNDS=3 N=20 CORPUS=/tmp/corpus)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORPUS=${CORPUS:-/tmp/corpus}
ROUNDS=${ROUNDS:-3}
N=${N:-20}
OUT=${OUT:-/tmp/kelbrin-bench}
export CORPUS

. "$root/bench/common.sh"
need_packages graphicsmagick libjpeg-turbo-progs time imagemagick fonts-dejavu-core
need_corpus
build_kelbrin

cd "$CORPUS/jpeg24"
mapfile -t files < <(ls *.jpg | head -n "$N")
count=${#files[@]}
mkdir -p "$OUT"

# the project of the standard job
project="$OUT/standard.kbpj"
write_project "$project" "$OUT/kelbrin" 4 13 "" "$STANDARD_CHAIN" "${files[@]/#/$CORPUS/jpeg24/}"

tools=(kelbrin kelbrin-1core im gm floor)
declare -A wall mem cpu
run_tool() {
  local tool=$1 o="$OUT/$1"
  rm -rf "$o"; mkdir -p "$o"
  local cmd
  case $tool in
    kelbrin) cmd=("$KELBRIN" --process "$project" --quiet) ;;
    kelbrin-1core) cmd=(taskset -c 0 "$KELBRIN" --process "$project" --quiet) ;;
    *) cmd=("$root/bench/jobs.sh" --p2 A "$tool" "$o" "${files[@]}") ;;
  esac
  [ "$tool" = kelbrin-1core ] && { rm -rf "$OUT/kelbrin"; mkdir -p "$OUT/kelbrin"; }
  local t
  /usr/bin/time -o "$OUT/time.txt" -f '%e %U %S %M' "${cmd[@]}" >/dev/null 2>&1 || true
  read -r e u sy m < <(tail -n 1 "$OUT/time.txt")
  wall[$tool]+="$e "
  cpu[$tool]+="$(awk -v u="$u" -v s="$sy" 'BEGIN { print u + s }') "
  mem[$tool]+="$m "
}
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

for r in $(seq "$ROUNDS"); do
  for tool in "${tools[@]}"; do run_tool "$tool"; done
  echo "round $r done" >&2
done

# The exact reference of the job: decoded, sharpened with the same kernel,
# brightened and resized in float, never rounded (no text).
ninja -C "${KELBRIN_BUILD_DIR:-$root/build}" bench/bench_ssim >/dev/null
SSIM="${KELBRIN_BUILD_DIR:-$root/build}/bench/bench_ssim"
ref="$OUT/reference"; mkdir -p "$ref"
printf '3 3 1 0\n-0.0454 -0.0998 -0.0454\n-0.0998 1.5808 -0.0998\n-0.0454 -0.0998 -0.0454\n' >"$ref/sharpen.mat"
for f in "${files[@]}"; do
  b=${f%.jpg}
  [ -s "$ref/$b.v" ] && continue
  vips cast "$f" "$ref/in.v" float
  vips conv "$ref/in.v" "$ref/sharp.v" "$ref/sharpen.mat" --precision float
  vips linear "$ref/sharp.v" "$ref/bright.v" 1 12.75
  w=$(vipsheader -f width "$f")
  vips resize "$ref/bright.v" "$ref/$b.v" "$(awk -v w="$w" 'BEGIN { print 1600 / w }')" --kernel lanczos3
done
rm -f "$ref"/in.v "$ref"/sharp.v "$ref"/bright.v
# mean SSIM of a tool's outputs, the text's rows left out
similarity() {
  local dir=$1 f b h values=()
  for f in "${files[@]}"; do
    b=${f%.jpg}
    [ -s "$dir/$b.jpg" ] || continue
    h=$(( $(vipsheader -f height "$ref/$b.v") - 100 ))
    vips extract_area "$ref/$b.v" "$ref/a.v" 0 0 1600 "$h"
    vips cast "$ref/a.v" "$ref/a8.v" uchar
    vips extract_area "$dir/$b.jpg" "$ref/b.v" 0 0 1600 "$h"
    values+=("$("$SSIM" "$ref/a8.v" "$ref/b.v" 2>/dev/null | awk '{ print $1 }')")
  done
  printf '%s\n' "${values[@]}" | awk '{ s += $1 } END { printf "%.4f", NR ? s / NR : 0 }'
}

printf '%-15s %9s %9s %9s %9s %11s %11s %7s\n' tool wall_s cpu_s photos/s peak_MB wall/kelbrin cpu/kelbrin ssim
k=$(echo "${wall[kelbrin]}" | median)
kc=$(echo "${cpu[kelbrin]}" | median)
for tool in "${tools[@]}"; do
  s=$(echo "${wall[$tool]}" | median)
  c=$(echo "${cpu[$tool]}" | median)
  m=$(echo "${mem[$tool]}" | median)
  q=$(similarity "$OUT/$tool")
  [ "$tool" = kelbrin-1core ] && q=$(similarity "$OUT/kelbrin")
  awk -v t="$tool" -v s="$s" -v c="$c" -v m="$m" -v n="$count" -v k="$k" -v kc="$kc" -v q="$q" \
    'BEGIN { printf "%-15s %9.2f %9.2f %9.2f %9.0f %11.2f %11.2f %7s\n", t, s, c, n / s, m / 1024, s / k, c / kc, q }'
done
echo "($count photos of 24 MP, median of $ROUNDS rounds; peak memory is the largest single process;"
echo " ssim: mean SSIM of the luma against the job computed exactly in float, the text's rows left out)"
