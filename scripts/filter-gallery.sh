#!/usr/bin/env bash
# Renders every filter kind, each with a typical setting, onto one contact
# sheet (build/filter-gallery.png) and prints its path.
#
# The photo is a real one from a Debian wallpaper package, fetched with
# `apt-get download` and unpacked into a temporary folder (nothing is
# installed); without network or apt, a generated picture is used instead.
#   scripts/filter-gallery.sh [PHOTO] [WORKING-WIDTH]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KELBRIN_BUILD_DIR:-$root/build}"
cache="${TMPDIR:-/tmp}/kelbrin-gallery"
photo="${1:-}"
width="${2:-1800}"

if [ -z "$photo" ]; then
  photo="$cache/x/usr/share/backgrounds/Kleiber_by_Lukas_Baubkus.jpg"
  if [ ! -f "$photo" ]; then
    mkdir -p "$cache"
    if (cd "$cache" && apt-get download lomiri-wallpapers-20.04 >/dev/null 2>&1 \
        && dpkg -x lomiri-wallpapers-20.04_*.deb x); then
      :
    else
      echo "filter-gallery: no photo available, using a generated picture" >&2
      photo="-"
    fi
  fi
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  "$root/scripts/build.sh" >/dev/null
fi
cmake --build "$build" --target kelbrin_filter_gallery --parallel 2 >/dev/null
"$build/bench/effects/kelbrin_filter_gallery" "$photo" "$build/filter-gallery.png" "$width" 2>/dev/null
