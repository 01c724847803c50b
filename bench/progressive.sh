#!/usr/bin/env bash
# Progressive, optimised JPEG against baseline (optimised tables both): the
# standard job over 20 corpus JPEGs of 24 MP and 20 of 12 MP, saved at 1600 px
# and at full size, quality 75. Prints the bytes written and the median wall
# and CPU seconds of ROUNDS runs of each.
#
# Usage: bench/progressive.sh        (ROUNDS=3 CORPUS=/tmp/corpus)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORPUS=${CORPUS:-/tmp/corpus}
ROUNDS=${ROUNDS:-3}
OUT=${OUT:-/tmp/kelbrin-bench-progressive}
. "$root/bench/common.sh"
need_packages time bc
need_corpus
build_kelbrin
mapfile -t files < <(ls "$CORPUS"/jpeg24/*.jpg | head -n 20; ls "$CORPUS"/jpeg12/*.jpg | head -n 20)
rm -rf "$OUT"; mkdir -p "$OUT"

for size in 13 0; do
  for progressive in 0 1; do
    project="$OUT/job-$size-$progressive.kbpj"
    write_project "$project" "$OUT/out" 4 "$size" "" "$STANDARD_CHAIN" "${files[@]}"
    printf '[Extras]\r\nchkProgressiveJPEG=%d\r\n' "$progressive" >>"$project"
    time_rounds "$project" "$OUT/out" "$ROUNDS"
    bytes=$(du -cb "$OUT"/out/*.jpg | tail -n 1 | cut -f 1)
    [ "$(ls "$OUT"/out/*.jpg | wc -l)" -eq 40 ] || { echo "not every file was written" >&2; exit 1; }
    printf '%-9s %-12s %10d bytes  wall %6.2f s  cpu %6.2f s\n' \
      "$([ "$size" -eq 0 ] && echo full || echo 1600px)" \
      "$([ "$progressive" -eq 1 ] && echo progressive || echo baseline)" "$bytes" \
      "$MEDIAN_WALL" "$MEDIAN_CPU"
  done
done
