#!/usr/bin/env bash
# "All photos in one document": one PDF and one TIFF of 5 and of 20 corpus
# JPEGs of 24 MP (the standard chain, 1600 x 1200 with the ratio kept). The
# document is written page by page, so its peak memory must not grow with the
# number of pages: prints the wall seconds and peak memory of each run and
# the ratio of the peaks, 20 pages against 5.
#
# Usage: bench/onedocument.sh         (CORPUS=/tmp/corpus)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORPUS=${CORPUS:-/tmp/corpus}
OUT=${OUT:-/tmp/kelbrin-bench-onedocument}
. "$root/bench/common.sh"
need_packages time
need_corpus
build_kelbrin
mapfile -t files < <(ls "$CORPUS"/jpeg24/*.jpg | head -n 20)
rm -rf "$OUT"; mkdir -p "$OUT"

# run FORMAT COUNT: prints "<pages> <seconds> <peak KB>"
run() {
  local project="$OUT/doc-$1-$2.kbpj"
  write_project "$project" "$OUT/out-$1-$2" "$1" 13 "" "$STANDARD_CHAIN" "${files[@]:0:$2}"
  printf '[Extras]\r\nchkOneDocument=1\r\ncboSameName=0\r\nchkNameToLastDot=1\r\n' >>"$project"
  /usr/bin/time -f '%e %M' -o "$OUT/time" "$KELBRIN" --process "$project" --quiet >/dev/null 2>&1
  local written
  written=$(find "$OUT/out-$1-$2" -type f | wc -l)
  if [ "$written" -ne 1 ]; then
    echo "format $1, $2 photos: $written files, not one document" >&2
    exit 1
  fi
  echo "$2 $(cat "$OUT/time")"
}

for format in 5 8; do # PDF, TIFF
  name=$([ "$format" -eq 5 ] && echo PDF || echo TIFF)
  read -r n5 s5 m5 < <(run "$format" 5)
  read -r n20 s20 m20 < <(run "$format" 20)
  awk -v name="$name" -v n5="$n5" -v s5="$s5" -v m5="$m5" -v n20="$n20" -v s20="$s20" \
      -v m20="$m20" 'BEGIN {
    printf "%-5s %2d pages: %6.2f s  %7.1f MB peak\n", name, n5, s5, m5 / 1024
    printf "%-5s %2d pages: %6.2f s  %7.1f MB peak   (peak 20 / 5 pages: %.2f)\n", name, n20, s20, m20 / 1024, m20 / m5
  }'
done
