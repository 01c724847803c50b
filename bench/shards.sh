#!/usr/bin/env bash
# The standard job over 48 corpus photos (20 + 20 JPEGs of 12 and 24 MP,
# 8 PNGs) as one run and as 2 and 4 shards started at once on this machine:
# the same cores for all (each shard pinned to one core, as it would have
# cores of its own on a machine or pod), so the sharded total shows what
# deciding the whole list in every shard costs. Prints wall seconds (median
# of ROUNDS).
#
# Usage: bench/shards.sh             (ROUNDS=3 CORPUS=/tmp/corpus)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORPUS=${CORPUS:-/tmp/corpus}
ROUNDS=${ROUNDS:-3}
OUT=${OUT:-/tmp/kelbrin-bench-shards}
. "$root/bench/common.sh"
need_packages time
[ -d "$CORPUS/jpeg24" ] || "$root/bench/make-corpus.sh"
"$root/scripts/build.sh" >/dev/null
KELBRIN="${KELBRIN_BUILD_DIR:-$root/build}/kelbrin"
mapfile -t files < <( (ls "$CORPUS"/jpeg12/*.jpg; ls "$CORPUS"/jpeg24/*.jpg; ls "$CORPUS"/png/*.png) | head -n 48)
rm -rf "$OUT"; mkdir -p "$OUT"
project="$OUT/standard.kbpj"
write_project "$project" "$OUT/out" 4 13 "[Counter]_[OriginalName]" "$STANDARD_CHAIN" "${files[@]}"

run() { # shards
  rm -rf "$OUT/out"
  local start end k
  start=$(date +%s.%N)
  if [ "$1" -eq 1 ]; then
    "$KELBRIN" --process "$project" --quiet >/dev/null 2>&1
  else
    # each shard on its share of the cores, as on machines or pods of their own
    for k in $(seq 0 $(($1 - 1))); do
      taskset -c $((k % cores)) "$KELBRIN" --process "$project" --quiet --shard "$k/$1" >/dev/null 2>&1 &
    done
    wait
  fi
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }'
}
cores=$(nproc)
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A t
for r in $(seq "$ROUNDS"); do
  for n in 1 2 4; do t[$n]="${t[$n]:-} $(run "$n")"; done
done
base=$(median ${t[1]})
for n in 1 2 4; do
  m=$(median ${t[$n]})
  printf 'shards=%d  seconds=%s  ratio=%.3f\n' "$n" "$m" "$(awk -v a="$m" -v b="$base" 'BEGIN { print a / b }')"
done
