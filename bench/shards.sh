#!/usr/bin/env bash
# The standard job over 48 corpus photos (20 + 20 JPEGs of 12 and 24 MP,
# 8 PNGs) as one run and as 2 and 4 shards, with the same cores for all.
#
# The cores this script may use are treated as one-core slots, as a cluster
# hands out cores to the tasks of a job array:
#   - 1 shard: one run of the whole list on every core (one worker per core);
#   - N shards, N no more than the cores: all at once, each pinned to a
#     cores/N share of its own (the run makes one worker per core it may use);
#   - N shards, N more than the cores: shard k on core k mod cores, the shards
#     of one core one after another, each with one worker. No core ever runs
#     two shards at once, so no shard waits for a core another shard holds.
# The ratio to the one run is then what splitting the list costs: a process
# start-up per shard, every shard deciding the names of the whole list, and
# shards of unequal work finishing apart. Each run must write all 48 files.
# Prints wall seconds and the CPU seconds of all its processes (medians of
# ROUNDS), each with its ratio to one run. The CPU figure is the work a split
# adds whatever else the machine is doing; the wall figure needs a quiet one.
#
# Usage: bench/shards.sh             (ROUNDS=3 CORPUS=/tmp/corpus)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORPUS=${CORPUS:-/tmp/corpus}
ROUNDS=${ROUNDS:-3}
OUT=${OUT:-/tmp/kelbrin-bench-shards}
. "$root/bench/common.sh"
need_packages time
need_corpus
build_kelbrin
mapfile -t files < <( (ls "$CORPUS"/jpeg12/*.jpg; ls "$CORPUS"/jpeg24/*.jpg; ls "$CORPUS"/png/*.png) | head -n 48)
rm -rf "$OUT"; mkdir -p "$OUT"
project="$OUT/standard.kbpj"
write_project "$project" "$OUT/out" 4 13 "[Counter]_[OriginalName]" "$STANDARD_CHAIN" "${files[@]}"

# the ids of the cores this process may run on ("0-3,6" -> 0 1 2 3 6)
allowed=()
IFS=, read -ra ranges < <(awk '/^Cpus_allowed_list/ { print $2 }' /proc/self/status)
for r in "${ranges[@]}"; do
  for c in $(seq "${r%-*}" "${r#*-}"); do allowed+=("$c"); done
done
cores=${#allowed[@]}

shard() { # K N CORES
  taskset -c "$3" "$KELBRIN" --process "$project" --quiet --shard "$1/$2" >/dev/null 2>&1 || true
}

# CPU="USER SYSTEM" of this shell's finished children. Called in the shell
# that waits for them: a subshell of its own would count none.
cpu() {
  local user system
  times >"$OUT/times"
  { read -r _ _; read -r user system; } <"$OUT/times"
  CPU="$user $system"
}

run() { # shards; prints wall/CPU seconds
  local n=$1 start end k c per before
  rm -rf "$OUT/out"
  cpu
  before=$CPU
  start=$(date +%s.%N)
  if [ "$n" -eq 1 ]; then
    "$KELBRIN" --process "$project" --quiet >/dev/null 2>&1 || true
  elif [ "$n" -le "$cores" ]; then
    per=$((cores / n))
    for ((k = 0; k < n; k++)); do
      shard "$k" "$n" "$(IFS=,; echo "${allowed[*]:k*per:per}")" &
    done
    wait
  else
    for ((c = 0; c < cores; c++)); do
      (for ((k = c; k < n; k += cores)); do shard "$k" "$n" "${allowed[c]}"; done) &
    done
    wait
  fi
  end=$(date +%s.%N)
  local written
  written=$(find "$OUT/out" -type f | wc -l)
  if [ "$written" -ne "${#files[@]}" ]; then
    echo "shards=$n wrote $written files of ${#files[@]}" >&2
    exit 1
  fi
  cpu
  awk -v a="$start" -v b="$end" -v c="$before" -v d="$CPU" '
    function seconds(t,   f, x, s) { split(t, f, / /); split(f[1], x, /[ms]/); s = x[1] * 60 + x[2]
                                  split(f[2], x, /[ms]/); return s + x[1] * 60 + x[2] }
    BEGIN { printf "%.2f/%.2f", b - a, seconds(d) - seconds(c) }'
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A wall cpus
for r in $(seq "$ROUNDS"); do
  for n in 1 2 4; do
    m=$(run "$n")
    wall[$n]="${wall[$n]:-} ${m%/*}"
    cpus[$n]="${cpus[$n]:-} ${m#*/}"
  done
done
base=$(median ${wall[1]})
cbase=$(median ${cpus[1]})
echo "cores=$cores"
for n in 1 2 4; do
  w=$(median ${wall[$n]})
  c=$(median ${cpus[$n]})
  printf 'shards=%d  seconds=%s  ratio=%.3f  cpu=%s  ratio=%.3f\n' "$n" "$w" \
    "$(awk -v a="$w" -v b="$base" 'BEGIN { print a / b }')" "$c" \
    "$(awk -v a="$c" -v b="$cbase" 'BEGIN { print a / b }')"
done
