#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test
# through CTest (unit, gui and integration). Extra arguments go to ctest,
# for example: scripts/test.sh -L unit
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DKELBRIN_WERROR=ON -DKELBRIN_BUILD_TESTS=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${KELBRIN_BUILD_DIR:-$root/build}" --output-on-failure --parallel "$(nproc)" "$@"
