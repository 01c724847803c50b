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
[ -d "$CORPUS/jpeg24" ] || "$root/bench/make-corpus.sh"
"$root/scripts/build.sh" >/dev/null
KELBRIN="${KELBRIN_BUILD_DIR:-$root/build}/kelbrin"
mapfile -t files < <( (ls "$CORPUS"/jpeg12/*.jpg; ls "$CORPUS"/jpeg24/*.jpg; ls "$CORPUS"/png/*.png) | head -n 48)
rm -rf "$OUT"; mkdir -p "$OUT"
project="$OUT/standard.kbpj"
{
  printf '[AddPhoto]\r\n'
  i=0; for f in "${files[@]}"; do printf '%dlvPhoto= %s\r\n' "$i" "$f"; i=$((i+1)); done
  printf '%dlvPhoto=\r\n' "$i"
  printf '[frmCounter]\r\nrb1Digit=False\r\nrb2Digit=True\r\nrb3Digit=False\r\nrbSpecify=False\r\ntxtSpecify=4\r\ntxtCounterStart=1\r\n'
  printf '[frmDate]\r\nrbPhotoDate=False\r\nrbCurrentDate=True\r\ncboFormat=1\r\n[frmTime]\r\nrbPhotoTime=False\r\nrbCurrentTime=True\r\n'
  printf '[Filters]\r\n0lstFilter=Sharpen:True:1\r\n1lstFilter=Brightness:True:10\r\n'
  printf '2lstFilter=Watermark Text:True:© 2026 Sample;DejaVu Sans;36;False;False;16777215;1;RightBottom;0;2\r\n3lstFilter=\r\n'
  printf '[Rename]\r\ncboRename=1\r\ntxtCustomName=[Counter]_[OriginalName]\r\nchkCases=0\r\ncboCases=0\r\n'
  printf '[Resize]\r\ncboResize=13\r\nrbPixel=True\r\nrbPercent=False\r\ntxtCustomWidth=1600\r\ntxtCustomHeight=1200\r\nchkAspectRatio=1\r\ntxtDPI=72\r\n'
  printf '[Output]\r\nchkOutputSourceFolder=0\r\ntxtOutputFolder=%s\r\nchkOpenFolder=0\r\nchkOverwrite=0\r\nchkAttributes=0\r\nchkNotify=0\r\n' "$OUT/out"
  printf '[Format]\r\ncboPhotoFormat=4\r\ncboTIFFCompression=0\r\nsldTIFFQuality=75\r\ncboTIFFColorDepth=2\r\nchkTIFFSingle=0\r\nlblTIFFQualityRate=75\r\n'
  printf 'rbGIFNoInterlace=True\r\nrbGIFInterlace=False\r\nchkGIFSingle=0\r\nsldJPGQuality=75\r\nlblJPGValue=75\r\nrbJPG8bpp=False\r\nrbJPG24bpp=True\r\n'
  printf 'sldJPEG2000CompressRate=16\r\nlblJPEG2000Rate=16\r\ncboEXRCompression=0\r\ncboGIFFrameInterval=4\r\nrbPNG24=True\r\nrbPNG32=False\r\n'
  printf 'sldPDFQuality=75\r\nlblPDFQualityValue=75\r\nchkPDFSingle=0\r\n'
} > "$project"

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
