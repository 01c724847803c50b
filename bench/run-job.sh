#!/usr/bin/env bash
# Times the standard job over the 24 MP photos of the benchmark corpus:
# sharpen once, brightness +10, "© 2026 Sample" in white 48 px at the bottom
# right, resize to 1600 pixels wide keeping the ratio (1600 x 1067 for the
# landscape photos), JPEG quality 75.
#
# Tools, interleaved round by round: kelbrin --process on two cores and on one
# (taskset), ImageMagick's mogrify and GraphicsMagick's gm mogrify (two
# processes each, every other file), and the libjpeg-turbo floor (decode the
# sources, encode the output-size pixels, two processes). Prints the median
# seconds, photos per second, peak memory and the ratios to kelbrin.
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
declare -A wall mem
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
  /usr/bin/time -o "$OUT/time.txt" -f '%e %M' "${cmd[@]}" >/dev/null 2>&1 || true
  t=$(tail -n 1 "$OUT/time.txt")
  wall[$tool]+="${t%% *} "
  mem[$tool]+="${t##* } "
}
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

for r in $(seq "$ROUNDS"); do
  for tool in "${tools[@]}"; do run_tool "$tool"; done
  echo "round $r done" >&2
done

printf '%-15s %10s %12s %12s %14s\n' tool seconds photos/s peak_MB "ratio to kelbrin"
k=$(echo "${wall[kelbrin]}" | median)
for tool in "${tools[@]}"; do
  s=$(echo "${wall[$tool]}" | median)
  m=$(echo "${mem[$tool]}" | median)
  awk -v t="$tool" -v s="$s" -v m="$m" -v n="$count" -v k="$k" \
    'BEGIN { printf "%-15s %10.2f %12.2f %12.0f %14.2f\n", t, s, n / s, m / 1024, s / k }'
done
echo "($count photos of 24 MP, median of $ROUNDS rounds; peak memory is the largest single process)"
