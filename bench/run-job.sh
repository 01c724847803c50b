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

need=()
for p in graphicsmagick libjpeg-turbo-progs time imagemagick fonts-dejavu-core; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${need[@]}"
fi
[ -d "$CORPUS/jpeg24" ] && [ -n "$(ls "$CORPUS"/jpeg24/*.jpg 2>/dev/null)" ] || "$root/bench/make-corpus.sh"
"$root/scripts/build.sh" >/dev/null
KELBRIN="${KELBRIN_BUILD_DIR:-$root/build}/kelbrin"

cd "$CORPUS/jpeg24"
mapfile -t files < <(ls *.jpg | head -n "$N")
count=${#files[@]}
mkdir -p "$OUT"

# the project of the standard job
project="$OUT/standard.kbpj"
{
  printf '[AddPhoto]\r\n'
  i=0; for f in "${files[@]}"; do printf '%dlvPhoto= %s\r\n' "$i" "$CORPUS/jpeg24/$f"; i=$((i+1)); done
  printf '%dlvPhoto=\r\n' "$i"
  printf '[frmCounter]\r\nrb1Digit=False\r\nrb2Digit=True\r\nrb3Digit=False\r\nrbSpecify=False\r\ntxtSpecify=4\r\ntxtCounterStart=1\r\n'
  printf '[frmDate]\r\nrbPhotoDate=False\r\nrbCurrentDate=True\r\ncboFormat=1\r\n[frmTime]\r\nrbPhotoTime=False\r\nrbCurrentTime=True\r\n'
  printf '[Filters]\r\n0lstFilter=Sharpen:True:1\r\n1lstFilter=Brightness:True:10\r\n'
  printf '2lstFilter=Watermark Text:True:© 2026 Sample;DejaVu Sans;36;False;False;16777215;1;RightBottom;0;2\r\n3lstFilter=\r\n'
  printf '[Rename]\r\ncboRename=0\r\ntxtCustomName=[OriginalName]\r\nchkCases=0\r\ncboCases=0\r\n'
  printf '[Resize]\r\ncboResize=13\r\nrbPixel=True\r\nrbPercent=False\r\ntxtCustomWidth=1600\r\ntxtCustomHeight=1200\r\nchkAspectRatio=1\r\ntxtDPI=72\r\n'
  printf '[Output]\r\nchkOutputSourceFolder=0\r\ntxtOutputFolder=%s\r\nchkOpenFolder=0\r\nchkOverwrite=0\r\nchkAttributes=0\r\nchkNotify=0\r\n' "$OUT/kelbrin"
  printf '[Format]\r\ncboPhotoFormat=4\r\ncboTIFFCompression=0\r\nsldTIFFQuality=75\r\ncboTIFFColorDepth=2\r\nchkTIFFSingle=0\r\nlblTIFFQualityRate=75\r\n'
  printf 'rbGIFNoInterlace=True\r\nrbGIFInterlace=False\r\nchkGIFSingle=0\r\nsldJPGQuality=75\r\nlblJPGValue=75\r\nrbJPG8bpp=False\r\nrbJPG24bpp=True\r\n'
  printf 'sldJPEG2000CompressRate=16\r\nlblJPEG2000Rate=16\r\ncboEXRCompression=0\r\ncboGIFFrameInterval=4\r\nrbPNG24=True\r\nrbPNG32=False\r\n'
  printf 'sldPDFQuality=75\r\nlblPDFQualityValue=75\r\nchkPDFSingle=0\r\n'
} > "$project"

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
