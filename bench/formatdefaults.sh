#!/usr/bin/env bash
# Default qualities by measurement: for WebP, AVIF, HEIC and JPEG XL, the
# SSIM of kelbrin's outputs (the corpus' 24 MP photos resized to 1600 pixels
# wide, no filter) against the same job's uncompressed pixels (its PPM
# output), at a sweep of qualities, beside JPEG at quality 75. For each
# format the lowest quality whose mean SSIM reaches JPEG q75's is marked:
# the default that gives JPEG's fidelity.
#
# Prints per format and quality: bytes per photo, mean SSIM and CPU seconds
# per photo of the whole job (decode, resize, encode; one run).
#
# Usage: bench/formatdefaults.sh      (N=6 CORPUS=/tmp/corpus)
set -euo pipefail
shopt -s inherit_errexit
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORPUS=${CORPUS:-/tmp/corpus}
N=${N:-6}
OUT=${OUT:-/tmp/kelbrin-bench-formatdefaults}

. "$root/bench/common.sh"
need_packages time libvips-tools
need_corpus
build_kelbrin
ninja -C "${KELBRIN_BUILD_DIR:-$root/build}" bench/bench_ssim >/dev/null
SSIM="${KELBRIN_BUILD_DIR:-$root/build}/bench/bench_ssim"

mapfile -t files < <(ls "$CORPUS"/jpeg24/*.jpg | head -n "$N")
count=${#files[@]}
rm -rf "$OUT"; mkdir -p "$OUT"

# run FORMAT_CODE KEY QUALITY OUT: the job at 1600 pixels into OUT; prints
# the CPU seconds per photo
run() {
  local code=$1 key=$2 quality=$3 out=$4
  write_project "$OUT/job.kbpj" "$out" "$code" 13 "" "" "${files[@]}"
  if [ "$key" = sldJPGQuality ]; then
    sed -i "s/sldJPGQuality=75/sldJPGQuality=$quality/; s/lblJPGValue=75/lblJPGValue=$quality/" "$OUT/job.kbpj"
  elif [ -n "$key" ]; then
    printf '[Extras]\r\n%s=%s\r\n' "$key" "$quality" >>"$OUT/job.kbpj"
  fi
  rm -rf "$out"; mkdir -p "$out"
  /usr/bin/time -o "$OUT/time.txt" -f '%U %S' "$KELBRIN" --process "$OUT/job.kbpj" --quiet >/dev/null 2>&1
  awk -v n="$count" '{ printf "%.3f", ($1 + $2) / n }' "$OUT/time.txt"
}

# mean SSIM of a folder's outputs against the reference PPMs
mean_ssim() {
  local dir=$1 f b sum=0 values=()
  for f in "$dir"/*; do
    b=$(basename "${f%.*}")
    values+=("$("$SSIM" "$OUT/reference/$b.pnm" "$f" | awk '{ print $1 }')")
  done
  printf '%s\n' "${values[@]}" | awk '{ s += $1 } END { printf "%.5f", s / NR }'
}
bytes() { du -cb "$1"/* | tail -1 | awk -v n="$count" '{ printf "%d", $1 / n }'; }

run 12 "" "" "$OUT/reference" >/dev/null
cpu=$(run 4 sldJPGQuality 75 "$OUT/jpeg")
target=$(mean_ssim "$OUT/jpeg")
printf '%-8s %7s %12s %8s %10s\n' format quality bytes/photo ssim cpu_s/photo
printf '%-8s %7s %12s %8s %10s  (the target)\n' jpeg 75 "$(bytes "$OUT/jpeg")" "$target" "$cpu"

sweep() { # name code key qualities...
  local name=$1 code=$2 key=$3 q s chosen=""
  shift 3
  for q in "$@"; do
    cpu=$(run "$code" "$key" "$q" "$OUT/$name-$q")
    s=$(mean_ssim "$OUT/$name-$q")
    mark=""
    if [ -z "$chosen" ] && awk -v a="$s" -v b="$target" 'BEGIN { exit !(a >= b) }'; then
      chosen=$q; mark="  <- reaches JPEG q75"
    fi
    printf '%-8s %7s %12s %8s %10s%s\n' "$name" "$q" "$(bytes "$OUT/$name-$q")" "$s" "$cpu" "$mark"
  done
}
sweep webp 14 sldWEBPQuality 50 60 65 70 75 80 85 90
sweep avif 15 sldAVIFQuality 30 40 45 50 55 60 65 70
sweep heic 16 sldHEICQuality 30 40 45 50 55 60 70
sweep jxl 17 sldJXLQuality 60 65 70 75 80 85 90
