#!/usr/bin/env bash
# Damaged files must be refused quickly and small: each file below goes
# through `kelbrin --process` alone, and the run must take at most 1 s of CPU
# and 100 MB of resident memory (with the program's own start), failing with
# a sentence. (CPU time, not wall time: a busy machine does not move it.) Prints one line per file and exits 1 when any misses a bound.
#   bench/damaged-files.sh
# The files: PNGs whose chunk declares a gigabyte (after IHDR, and as IHDR),
# files of zeros of 1 GB under several photo extensions, and a camera raw
# with a 12-megapixel frame and no data.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/common.sh"
OUT="${OUT:-/tmp/kelbrin-damaged}"
build_kelbrin
rm -rf "$OUT"; mkdir -p "$OUT/files"
cd "$OUT/files"

python3 - <<'PY'
import struct, zlib
sig = b'\x89PNG\r\n\x1a\n'
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
ihdr = chunk(b'IHDR', struct.pack('>IIBBBBB', 16, 16, 8, 2, 0, 0, 0))
open('idat-gigabyte.png', 'wb').write(sig + ihdr + struct.pack('>I', 1 << 30) + b'IDAT' + bytes(12))
open('ihdr-gigabyte.png', 'wb').write(sig + struct.pack('>I', 1 << 30) + b'IHDR' + bytes(33))
# a little-endian TIFF-style raw: 4000 x 3000, 16 bits, its data said to be
# at offset 8 of a file of a few hundred bytes
entries = [(256, 4, 1, 4000), (257, 4, 1, 3000), (258, 3, 1, 16), (259, 3, 1, 1),
           (262, 3, 1, 32803), (273, 4, 1, 8), (277, 3, 1, 1), (278, 4, 1, 3000),
           (279, 4, 1, 4000 * 3000 * 2), (50706, 1, 4, 0x00000401)]
ifd = struct.pack('<H', len(entries))
for tag, kind, count, value in entries:
    ifd += struct.pack('<HHII', tag, kind, count, value)
ifd += struct.pack('<I', 0)
open('stripped.dng', 'wb').write(b'II*\x00' + struct.pack('<I', 8) + ifd)
PY
for ext in jpg png tif nef heic; do truncate -s 1G "zeros.$ext"; done

failed=0
printf '%-20s %8s %10s  %s\n' file "CPU s" "peak KB" line
for f in *; do
  write_project "$OUT/job.kbpj" "$OUT/out" 4 0 "" "" "$OUT/files/$f"
  /usr/bin/time -o "$OUT/time.txt" -f '%U %S %M' "$KELBRIN" --process "$OUT/job.kbpj" --quiet \
    >"$OUT/line.txt" 2>/dev/null || true
  read -r user system kb < <(tail -n 1 "$OUT/time.txt")
  seconds=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
  line=$(head -n 1 "$OUT/line.txt")
  printf '%-20s %8s %10s  %s\n' "$f" "$seconds" "$kb" "${line#*: }"
  if awk -v s="$seconds" -v k="$kb" 'BEGIN { exit !(s > 1.0 || k > 100 * 1024) }'; then
    echo "  ^ beyond 1 s or 100 MB" >&2
    failed=1
  fi
  case "$line" in *": fail: "*) ;; *) echo "  ^ not refused" >&2; failed=1 ;; esac
done
exit "$failed"
