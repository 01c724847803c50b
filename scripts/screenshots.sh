#!/usr/bin/env bash
# Starts the main window offscreen with a few real photos and saves PNG
# pictures of it to docs/screenshots/ (shown by the README).
#
# The photos come from the Debian package lomiri-wallpapers-20.04 (downloaded
# and unpacked into a temporary folder, never installed), or from the photo
# named by KELBRIN_SAMPLE_PHOTO. Without either, generated images stand in.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KELBRIN_BUILD_DIR:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --parallel 2 --target tst_screenshots tst_filtereditor_screenshots

photo="${KELBRIN_SAMPLE_PHOTO:-}"
if [ -z "$photo" ]; then
  if (cd "$work" && apt-get download lomiri-wallpapers-20.04 >/dev/null 2>&1 \
      && dpkg -x lomiri-wallpapers-20.04_*.deb unpacked); then
    photo="$work/unpacked/usr/share/backgrounds/Kleiber_by_Lukas_Baubkus.jpg"
  fi
fi

photos=()
if [ -n "$photo" ] && [ -f "$photo" ]; then
  mkdir -p "$work/Photos"
  cp "$photo" "$work/Photos/Kleiber_by_Lukas_Baubkus.jpg"
  vips crop "$photo" "$work/Photos/kleiber-detail.png" 2400 700 1800 1350
  vips thumbnail "$photo" "$work/Photos/kleiber-small.tif" 1600
  vips thumbnail "$photo" "$work/Photos/kleiber-thumb.jpg" 180
  photos=("$work/Photos/Kleiber_by_Lukas_Baubkus.jpg" "$work/Photos/kleiber-detail.png"
          "$work/Photos/kleiber-small.tif" "$work/Photos/kleiber-thumb.jpg")
else
  echo "screenshots: no sample photo found; using generated images" >&2
fi

mkdir -p "$root/docs/screenshots"
KELBRIN_SCREENSHOT_DIR="$root/docs/screenshots" \
KELBRIN_SCREENSHOT_PHOTOS="$(IFS=:; echo "${photos[*]:-}")" \
QT_QPA_PLATFORM=offscreen \
  "$build/tests/tst_screenshots" -silent
KELBRIN_SCREENSHOT_DIR="$root/docs/screenshots" \
KELBRIN_SCREENSHOT_PHOTOS="$(IFS=:; echo "${photos[*]:-}")" \
QT_QPA_PLATFORM=offscreen \
  "$build/tests/tst_filtereditor_screenshots" -silent
ls -1 "$root/docs/screenshots"
