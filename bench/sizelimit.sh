#!/usr/bin/env bash
# "At most N KB" against a fixed quality: the standard job over 20 corpus
# JPEGs of 24 MP, saved at 1600 px as JPEG (quality 85) and as WebP (quality
# 85), once at that quality and once with a size limit that the quality-85
# files mostly exceed, so that the search works for nearly every photo.
# Prints the bytes written, the largest file, the median wall and CPU seconds
# of ROUNDS runs of each, and the CPU ratio of the limited run to the fixed
# one.
#
# Usage: bench/sizelimit.sh        (ROUNDS=3 CORPUS=/tmp/corpus LIMIT_KB=250)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORPUS=${CORPUS:-/tmp/corpus}
ROUNDS=${ROUNDS:-3}
LIMIT_KB=${LIMIT_KB:-250}
OUT=${OUT:-/tmp/kelbrin-bench-sizelimit}
. "$root/bench/common.sh"
need_packages time bc
need_corpus
build_kelbrin
mapfile -t files < <(ls "$CORPUS"/jpeg24/*.jpg | head -n 20)
rm -rf "$OUT"; mkdir -p "$OUT"

for format in 4 14; do
  fixed_cpu=
  for limit in 0 "$LIMIT_KB"; do
    project="$OUT/job-$format-$limit.kbpj"
    write_project "$project" "$OUT/out" "$format" 13 "" "$STANDARD_CHAIN" "${files[@]}"
    sed -i 's/sldJPGQuality=75/sldJPGQuality=85/; s/lblJPGValue=75/lblJPGValue=85/' "$project"
    printf '[Extras]\r\nsldWEBPQuality=85\r\ntxtMaxKB=%d\r\n' "$limit" >>"$project"
    time_rounds "$project" "$OUT/out" "$ROUNDS"
    [ "$(ls "$OUT"/out/ | wc -l)" -eq 20 ] || { echo "not every file was written" >&2; exit 1; }
    bytes=$(du -cb "$OUT"/out/* | tail -n 1 | cut -f 1)
    largest=$(du -b "$OUT"/out/* | sort -n | tail -n 1 | cut -f 1)
    cpu=$MEDIAN_CPU
    ratio=
    if [ -z "$fixed_cpu" ]; then fixed_cpu=$cpu; else ratio=$(echo "scale=2; $cpu / $fixed_cpu" | bc); fi
    printf '%-5s %-16s %10d bytes  largest %8d  wall %6.2f s  cpu %6.2f s  %s\n' \
      "$([ "$format" -eq 4 ] && echo JPEG || echo WebP)" \
      "$([ "$limit" -eq 0 ] && echo "quality 85" || echo "at most $limit KB")" "$bytes" "$largest" \
      "$MEDIAN_WALL" "$cpu" "${ratio:+cpu x$ratio}"
  done
done
