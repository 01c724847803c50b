#!/usr/bin/env bash
# Times the WebP, AVIF, HEIC and JPEG XL savers on the 24 MP photos of the
# benchmark corpus, resized to 1600 pixels wide (the 1600 x 1200 preset,
# ratio kept) and at full size, on one core (taskset), beside the formats'
# own encoders at their default settings and libvips' savers, fed the same
# pixels as PPM. A PPM run of kelbrin gives the cost of decoding, filtering
# and resizing, so "saver" is each format's own share.
#
# Prints CPU seconds per photo (user + system, median of ROUNDS) and bytes
# per photo.
#
# Usage: bench/modernformats.sh      (ROUNDS=3 N=5 CORPUS=/tmp/corpus)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORPUS=${CORPUS:-/tmp/corpus}
ROUNDS=${ROUNDS:-3}
N=${N:-5}
OUT=${OUT:-/tmp/kelbrin-bench-modern}

. "$root/bench/common.sh"
need_packages time webp libavif-bin libjxl-tools libheif-examples libvips-tools
need_corpus
build_kelbrin

mapfile -t files < <(ls "$CORPUS"/jpeg24/*.jpg | head -n "$N")
count=${#files[@]}
rm -rf "$OUT"; mkdir -p "$OUT/ppm-full" "$OUT/ppm-1600"
for f in "${files[@]}"; do
  b=$(basename "$f" .jpg)
  vips copy "$f" "$OUT/ppm-full/$b.ppm"
  vips thumbnail "$f" "$OUT/ppm-1600/$b.ppm" 1600 --height 100000
  # avifenc reads no PPM
  vips copy "$OUT/ppm-full/$b.ppm" "$OUT/ppm-full/$b.png[compression=1]"
  vips copy "$OUT/ppm-1600/$b.ppm" "$OUT/ppm-1600/$b.png[compression=1]"
done

# project: the photos, no filter, one format, resized (13) or not (0)
project() { # file format resize out
  write_project "$1" "$4" "$2" "$3" "" "" "${files[@]}"
}

# CPU seconds (user + sys) of a command on one core
cpu() {
  /usr/bin/time -o "$OUT/time.txt" -f '%U %S' taskset -c 0 "$@" >/dev/null 2>&1 || true
  awk '{ printf "%.3f", $1 + $2 }' "$OUT/time.txt"
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
perPhoto() { awk -v s="$1" -v n="$count" 'BEGIN { printf "%.3f", s / n }'; }
bytes() { du -cb "$@" 2>/dev/null | tail -1 | awk -v n="$count" '{ printf "%d", $1 / n }'; }

# each encoder on every PPM of a folder, writing into $OUT/tool
encode_all() { # tool size
  local tool=$1 size=$2 f b o="$OUT/tool"
  rm -rf "$o"; mkdir -p "$o"
  for f in "$OUT/ppm-$size"/*.ppm; do
    b=$(basename "$f" .ppm)
    case $tool in
      cwebp) cwebp -quiet -q 80 "$f" -o "$o/$b.webp" ;;
      avifenc) avifenc -j 1 "${f%.ppm}.png" "$o/$b.avif" >/dev/null ;;
      heif-enc) heif-enc -q 70 -o "$o/$b.heic" "$f" >/dev/null ;;
      cjxl) cjxl -q 90 "$f" "$o/$b.jxl" --quiet >/dev/null 2>&1 || cjxl -q 90 "$f" "$o/$b.jxl" >/dev/null 2>&1 ;;
      vips-webp) vips webpsave "$f" "$o/$b.webp" --Q 80 ;;
      vips-avif) vips heifsave "$f" "$o/$b.avif" --Q 60 --compression av1 ;;
      vips-jxl) vips jxlsave "$f" "$o/$b.jxl" --Q 90 ;;
      vips-copy) vips copy "$f" "$o/$b.v" ;;
    esac
  done
}
export -f encode_all
export OUT

printf '%-22s %-6s %10s %10s %12s\n' tool size cpu_s/photo saver_s bytes/photo
for size in 1600 full; do
  resize=13; [ "$size" = full ] && resize=0
  base=""
  for fmt in ppm 14 15 16 17; do
    code=$fmt; [ "$fmt" = ppm ] && code=12
    o="$OUT/kelbrin-$fmt-$size"
    project "$OUT/job.kbpj" "$code" "$resize" "$o"
    samples=()
    for r in $(seq "$ROUNDS"); do
      rm -rf "$o"; mkdir -p "$o"
      samples+=("$(cpu "$KELBRIN" --process "$OUT/job.kbpj" --quiet)")
    done
    s=$(perPhoto "$(median "${samples[@]}")")
    [ "$fmt" = ppm ] && base=$s
    saver=$(awk -v a="$s" -v b="$base" 'BEGIN { printf "%.3f", a - b }')
    name=kelbrin-$fmt
    case $fmt in 14) name=kelbrin-webp ;; 15) name=kelbrin-avif ;; 16) name=kelbrin-heic ;; 17) name=kelbrin-jxl ;; esac
    printf '%-22s %-6s %10s %10s %12s\n' "$name" "$size" "$s" "$saver" "$(bytes "$o"/*)"
  done
  for tool in vips-copy cwebp vips-webp avifenc vips-avif heif-enc cjxl vips-jxl; do
    command -v "${tool%%-*}" >/dev/null || continue
    # a minute and more per photo at their default speed
    [ "$size" = full ] && case $tool in heif-enc | vips-avif | avifenc) true ;; *) false ;; esac && continue
    samples=()
    for r in $(seq "$ROUNDS"); do samples+=("$(cpu bash -c "encode_all $tool $size")"); done
    printf '%-22s %-6s %10s %10s %12s\n' "$tool" "$size" "$(perPhoto "$(median "${samples[@]}")")" - "$(bytes "$OUT"/tool/*)"
  done
done
