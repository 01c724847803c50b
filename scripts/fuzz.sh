#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for the
# given number of seconds (default 60), all of them or the ones named:
#   scripts/fuzz.sh [seconds] [target...]
# Each starts from the seeds fuzz_seeds writes for it; what a run finds new
# stays in build-fuzz/corpus-<target> for the next run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
[ $# -gt 0 ] && shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_ini fuzz_project fuzz_jpegstream fuzz_jpegeighth fuzz_ilbm fuzz_koala fuzz_photocd
    fuzz_tiffexif fuzz_tiffexifread)
fi
"$root/scripts/install-deps.sh"
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELBRIN_FUZZ=ON -DKELBRIN_BUILD_TESTS=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" -DKELBRIN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_seeds "${targets[@]}" --parallel "$(nproc)"
# undefined behaviour ends the run as a crash does
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# leaks are looked for in our code, not in the libraries the targets compare with
export LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
failed=()
for target in "${targets[@]}"; do
  corpus="$build/corpus-$target"
  seeds="$build/seeds-$target"
  findings="$build/findings-$target"
  rm -rf "$seeds"
  mkdir -p "$corpus" "$seeds" "$findings"
  "$build/tests/fuzz/fuzz_seeds" "$target" "$seeds"
  extra=()
  if [ "$target" = fuzz_project ]; then extra=("$root/tests/fuzz/seeds"); fi
  # inputs that once found a fault are tried again first
  if [ "$target" = fuzz_jpegeighth ]; then extra=("$root/tests/fuzz/regressions"); fi
  echo "== $target for ${seconds}s"
  # a crash, leak or timeout leaves its input in build-fuzz/findings-<target>/
  if ! "$build/tests/fuzz/$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$findings/" "$corpus" "$seeds" "${extra[@]}"; then
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: found faults in ${failed[*]}" >&2
  exit 1
fi
