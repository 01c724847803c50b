#!/usr/bin/env bash
# Large libraries: `--plan` of a project of PHOTOS photos (100,000 by default)
# in a tree of folders, and a re-run with --only-changed of an unchanged job
# of RERUN photos (1,000 by default) whose outputs are all up to date, and
# the window opening the large project (bench_window).
# The photos are hard links of 100 small JPEGs, so the tree costs little
# space; planning and skipping never decode them. Prints the medians of ROUNDS.
#
# Usage: bench/library.sh            (PHOTOS=100000 RERUN=1000 ROUNDS=3)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PHOTOS=${PHOTOS:-100000}
RERUN=${RERUN:-1000}
ROUNDS=${ROUNDS:-3}
OUT=${OUT:-/tmp/kelbrin-bench-library}
. "$root/bench/common.sh"
need_packages time libvips-tools
build_kelbrin

rm -rf "$OUT"
mkdir -p "$OUT/lib/template"
vips black "$OUT/one.v" 1600 1200 --bands 3
vips linear "$OUT/one.v" "$OUT/one.jpg[Q=85]" 1 128
# 100 copies in a folder, then folders of hard links to them (a file has at
# most 65,000 names)
for ((j = 0; j < 100; j++)); do cp "$OUT/one.jpg" "$OUT/lib/template/IMG_$j.jpg"; done
photos=()
for ((k = 0; k < PHOTOS / 100; k++)); do
  dir="$OUT/lib/$((2000 + k / 100))/folder$((k % 100))"
  mkdir -p "$(dirname "$dir")"
  cp -al "$OUT/lib/template" "$dir"
  for ((j = 0; j < 100; j++)); do photos+=("$dir/IMG_$j.jpg"); done
done
rm -r "$OUT/lib/template"

seconds() { # wall seconds of a command, its output discarded
  /usr/bin/time -f '%e' "$@" 2>&1 >/dev/null | tail -n 1
}

write_project "$OUT/plan.kbpj" "$OUT/out" 4 13 "" "$STANDARD_CHAIN" "${photos[@]}"
printf '[Extras]\r\nchkKeepFolders=1\r\n' >>"$OUT/plan.kbpj"
lines=$("$KELBRIN" --process "$OUT/plan.kbpj" --plan | wc -l)
[ "$lines" -eq "$PHOTOS" ] || { echo "the plan has $lines lines, not $PHOTOS" >&2; exit 1; }
plan=$(for ((r = 0; r < ROUNDS; r++)); do seconds "$KELBRIN" --process "$OUT/plan.kbpj" --plan; done | median)
echo "--plan of $PHOTOS photos: $plan s"

write_project "$OUT/rerun.kbpj" "$OUT/rerun" 4 13 "" "$STANDARD_CHAIN" "${photos[@]:0:RERUN}"
printf '[Extras]\r\nchkKeepFolders=1\r\nchkSkipUpToDate=1\r\n' >>"$OUT/rerun.kbpj"
"$KELBRIN" --process "$OUT/rerun.kbpj" --quiet >/dev/null 2>&1
rerun=$(for ((r = 0; r < ROUNDS; r++)); do seconds "$KELBRIN" --process "$OUT/rerun.kbpj" --quiet; done | median)
skipped=$("$KELBRIN" --process "$OUT/rerun.kbpj" 2>/dev/null | grep -c ': skip: up to date$' || true)
[ "$skipped" -eq "$RERUN" ] || { echo "$skipped of $RERUN were up to date" >&2; exit 1; }
echo "re-run of an unchanged $RERUN-photo job: $rerun s"

# the window with the 100,000-photo project: the longest the window's thread
# is held at each step
QT_QPA_PLATFORM=offscreen "${KELBRIN_BUILD_DIR:-$root/build}/bench/bench_window" "$OUT/plan.kbpj" 2>/dev/null
