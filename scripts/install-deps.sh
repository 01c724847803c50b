#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Kelbrin needs.
# Idempotent: installs only what is missing, and refreshes the package lists
# once, only when something has to be installed.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake pkg-config ninja-build clang clang-format libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-tools-dev qt6-l10n-tools
  libvips-dev libraw-dev libopenexr-dev libopenjp2-7-dev libtiff-dev libcairo2-dev
  libemf2svg-dev libfontconfig-dev libjpeg62-turbo-dev libimagequant-dev libmagickcore-6.q16-dev libexif-dev libexpat1-dev liblcms2-dev libheif-dev libjxl-dev libwebp-dev
  # run: loaders and fonts the imaging engine reaches at run time
  libmagickcore-6.q16-6-extra fonts-liberation2 fonts-dejavu-core
  # run: Qt's own translations of its standard buttons and dialogs
  qt6-translations-l10n
  # tests: independent readers and fixture makers, a display for GUI runs
  libvips-tools imagemagick netpbm libtiff-tools openexr poppler-utils libopenjp2-tools
  libimage-exiftool-perl webp libheif-examples libjxl-tools parallel jq
  slurmctld slurmd slurm-client munge
  xvfb xauth dbus-daemon dbus-session-bus-common
  # the package test: building the .deb, checking its desktop entry, AppStream data and manual page
  dpkg-dev desktop-file-utils appstream shared-mime-info man-db
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: installing ${missing[*]}" >&2
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
