#!/usr/bin/env bash
# Several outputs in one pass: the standard chain over 20 corpus JPEGs of
# 24 MP, saved as a 2048 px JPEG, a 1080 px WebP and a 320 px JPEG thumbnail
# (long edge), measured three ways:
#   one pass    one project with the three outputs: each photo decoded and
#               filtered once, then resized and saved three times (the
#               smaller outputs scaled from the 2048 px one's pixels);
#   three runs  the same job as three one-output projects, one after another;
#   one output  the 2048 px JPEG alone.
# Prints the median wall and CPU seconds of ROUNDS runs of each and the
# ratios: three runs / one pass (what the single pass saves) and one pass /
# one output (what the two further outputs cost). Every run must write all
# of its files.
#
# Usage: bench/outputs.sh             (ROUNDS=3 CORPUS=/tmp/corpus)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORPUS=${CORPUS:-/tmp/corpus}
ROUNDS=${ROUNDS:-3}
OUT=${OUT:-/tmp/kelbrin-bench-outputs}
. "$root/bench/common.sh"
need_packages time
need_corpus
build_kelbrin
mapfile -t files < <(ls "$CORPUS"/jpeg24/*.jpg | head -n 20)
rm -rf "$OUT"; mkdir -p "$OUT"

# output_keys FOLDER FORMAT LONG_EDGE: the keys of one output that differ
# from write_project's (a custom size whose long edge is LONG_EDGE)
output_keys() {
  printf 'cboResize=1\r\ntxtCustomWidth=%d\r\ntxtCustomHeight=%d\r\ncboFitMode=2\r\n' "$3" "$3"
  printf 'txtOutputFolder=%s\r\ncboPhotoFormat=%d\r\nsldWEBPQuality=80\r\n' "$1" "$2"
}

# one_output FILE FOLDER FORMAT LONG_EDGE
one_output() {
  write_project "$1" "$2" "$3" 1 "" "$STANDARD_CHAIN" "${files[@]}"
  sed -i "s/^txtCustomWidth=1600\r$/txtCustomWidth=$4\r/; s/^txtCustomHeight=1200\r$/txtCustomHeight=$4\r/" "$1"
  printf '[Extras]\r\ncboFitMode=2\r\ncboSameName=0\r\nchkNameToLastDot=1\r\n' >>"$1"
}

one_output "$OUT/web.kbpj" "$OUT/out/web" 4 2048
one_output "$OUT/social.kbpj" "$OUT/out/social" 14 1080
one_output "$OUT/thumbs.kbpj" "$OUT/out/thumbs" 4 320
cp "$OUT/web.kbpj" "$OUT/three.kbpj"
{
  printf '[Output2]\r\n'; output_keys "$OUT/out/social" 14 1080
  printf '[Output3]\r\n'; output_keys "$OUT/out/thumbs" 4 320
} >>"$OUT/three.kbpj"


# measure NAME EXPECTED_FILES PROJECT...: runs the projects one after another,
# ROUNDS times; sets WALL and CPU to the medians
measure() {
  local name=$1 expected=$2 walls=() cpus=() r p
  shift 2
  for ((r = 0; r < ROUNDS; r++)); do
    rm -rf "$OUT/out"
    local start end cpu=0
    start=$(date +%s.%N)
    for p in "$@"; do
      /usr/bin/time -f '%U %S' -o "$OUT/time" "$KELBRIN" --process "$p" --quiet >/dev/null 2>&1
      cpu=$(awk -v c="$cpu" '{ print c + $1 + $2 }' "$OUT/time")
    done
    end=$(date +%s.%N)
    local written
    written=$(find "$OUT/out" -type f | wc -l)
    if [ "$written" -ne "$expected" ]; then
      echo "$name wrote $written files, not $expected" >&2
      exit 1
    fi
    walls+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")
    cpus+=("$cpu")
  done
  WALL=$(printf '%s\n' "${walls[@]}" | median)
  CPU=$(printf '%s\n' "${cpus[@]}" | median)
  printf '%-12s wall %7.2f s   cpu %7.2f s\n' "$name" "$WALL" "$CPU"
}

n=${#files[@]}
measure "one pass" $((3 * n)) "$OUT/three.kbpj"
pass_wall=$WALL pass_cpu=$CPU
measure "three runs" $((3 * n)) "$OUT/web.kbpj" "$OUT/social.kbpj" "$OUT/thumbs.kbpj"
runs_wall=$WALL runs_cpu=$CPU
measure "one output" "$n" "$OUT/web.kbpj"
one_wall=$WALL one_cpu=$CPU
awk -v pw="$pass_wall" -v pc="$pass_cpu" -v rw="$runs_wall" -v rc="$runs_cpu" \
    -v ow="$one_wall" -v oc="$one_cpu" 'BEGIN {
  printf "three runs / one pass:  wall %.2f x   cpu %.2f x\n", rw / pw, rc / pc
  printf "one pass / one output:  wall %.2f x   cpu %.2f x\n", pw / ow, pc / oc
}'
