#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kelbrin with the given arguments
# (for example: scripts/run.sh --process job.kbpj).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" >&2
exec "${KELBRIN_BUILD_DIR:-$root/build}/kelbrin" "$@"
