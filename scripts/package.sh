#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package in the build
# folder (build/kelbrin_<version>_<arch>.deb). Install it with
#   sudo apt install ./build/kelbrin_*.deb
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KELBRIN_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$@"
cd "$build"
cpack -G DEB
