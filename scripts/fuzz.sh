#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for the
# given number of seconds (default 60): scripts/fuzz.sh [seconds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
"$root/scripts/install-deps.sh"
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELBRIN_FUZZ=ON -DKELBRIN_BUILD_TESTS=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" -DKELBRIN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_ini fuzz_project --parallel "$(nproc)"
for target in fuzz_ini fuzz_project; do
  corpus="$build/corpus-$target"
  mkdir -p "$corpus"
  if [ "$target" = fuzz_project ] && [ -d "$root/tests/fuzz/seeds" ]; then cp -n "$root"/tests/fuzz/seeds/* "$corpus"/ 2>/dev/null || true; fi
  echo "== $target for ${seconds}s"
  "$build/tests/fuzz/$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 "$corpus"
done
