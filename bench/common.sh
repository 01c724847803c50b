# Shared by the benchmark scripts (sourced): installing what a benchmark needs
# and writing its project file.

# Installs the Debian packages given that are missing.
need_packages() {
  local need=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
  done
  [ ${#need[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${need[@]}"
}

# The standard job's chain: sharpen once, brightness +10, a text watermark.
STANDARD_CHAIN=$'0lstFilter=Sharpen:True:1\r\n1lstFilter=Brightness:True:10\r\n2lstFilter=Watermark Text:True:© 2026 Sample;DejaVu Sans;36;False;False;16777215;1;RightBottom;0;2\r\n3lstFilter=\r\n'

# write_project FILE OUTPUT_FOLDER FORMAT RESIZE CUSTOM_NAME CHAIN PHOTO...
# A project as the project writer writes it: FORMAT is cboPhotoFormat, RESIZE
# cboResize (13: 1600 x 1200 with the ratio kept; 0: original size),
# CUSTOM_NAME empty for the original names, CHAIN the [Filters] lines.
write_project() {
  local file=$1 out=$2 format=$3 resize=$4 custom=$5 chain=$6 i=0 f
  shift 6
  {
    printf '[AddPhoto]\r\n'
    for f in "$@"; do printf '%dlvPhoto= %s\r\n' "$i" "$f"; i=$((i + 1)); done
    printf '%dlvPhoto=\r\n' "$i"
    printf '[frmCounter]\r\nrb1Digit=False\r\nrb2Digit=True\r\nrb3Digit=False\r\nrbSpecify=False\r\ntxtSpecify=4\r\ntxtCounterStart=1\r\n'
    printf '[frmDate]\r\nrbPhotoDate=False\r\nrbCurrentDate=True\r\ncboFormat=1\r\n[frmTime]\r\nrbPhotoTime=False\r\nrbCurrentTime=True\r\n'
    printf '[Filters]\r\n%s' "${chain:-$'0lstFilter=\r\n'}"
    if [ -n "$custom" ]; then
      printf '[Rename]\r\ncboRename=1\r\ntxtCustomName=%s\r\nchkCases=0\r\ncboCases=0\r\n' "$custom"
    else
      printf '[Rename]\r\ncboRename=0\r\ntxtCustomName=[OriginalName]\r\nchkCases=0\r\ncboCases=0\r\n'
    fi
    printf '[Resize]\r\ncboResize=%d\r\nrbPixel=True\r\nrbPercent=False\r\ntxtCustomWidth=1600\r\ntxtCustomHeight=1200\r\nchkAspectRatio=1\r\ntxtDPI=72\r\n' "$resize"
    printf '[Output]\r\nchkOutputSourceFolder=0\r\ntxtOutputFolder=%s\r\nchkOpenFolder=0\r\nchkOverwrite=0\r\nchkAttributes=0\r\nchkNotify=0\r\n' "$out"
    printf '[Format]\r\ncboPhotoFormat=%d\r\ncboTIFFCompression=0\r\nsldTIFFQuality=75\r\ncboTIFFColorDepth=2\r\nchkTIFFSingle=0\r\nlblTIFFQualityRate=75\r\n' "$format"
    printf 'rbGIFNoInterlace=True\r\nrbGIFInterlace=False\r\nchkGIFSingle=0\r\nsldJPGQuality=75\r\nlblJPGValue=75\r\nrbJPG8bpp=False\r\nrbJPG24bpp=True\r\n'
    printf 'sldJPEG2000CompressRate=16\r\nlblJPEG2000Rate=16\r\ncboEXRCompression=0\r\ncboGIFFrameInterval=4\r\nrbPNG24=True\r\nrbPNG32=False\r\n'
    printf 'sldPDFQuality=75\r\nlblPDFQualityValue=75\r\nchkPDFSingle=0\r\n'
  } >"$file"
}

# Makes the corpus in CORPUS, or what it lacks (the script's own `root` and
# CORPUS).
need_corpus() {
  # idempotent: a complete corpus is only checked (a few seconds), and parts
  # made by an earlier version of the script are made again
  "$root/bench/make-corpus.sh" >/dev/null
}

# Builds the project (quietly) and sets KELBRIN to the executable built.
build_kelbrin() {
  "$root/scripts/build.sh" >/dev/null
  KELBRIN="${KELBRIN_BUILD_DIR:-$root/build}/kelbrin"
}

# The median of numbers on standard input, one per line.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Runs PROJECT ROUNDS times (OUT_FOLDER emptied before each) and sets
# MEDIAN_WALL and MEDIAN_CPU to the median wall and CPU (user + system)
# seconds.
time_rounds() {
  local project=$1 out=$2 rounds=$3 r wall user sys walls=() cpus=()
  for ((r = 0; r < rounds; r++)); do
    rm -rf "$out"
    /usr/bin/time -f '%e %U %S' -o "$OUT/time" "$KELBRIN" --process "$project" --quiet >/dev/null 2>&1
    read -r wall user sys <"$OUT/time"
    walls+=("$wall"); cpus+=("$(echo "$user + $sys" | bc)")
  done
  MEDIAN_WALL=$(printf '%s\n' "${walls[@]}" | median)
  MEDIAN_CPU=$(printf '%s\n' "${cpus[@]}" | median)
}
