#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole suite twice:
# a normal build, and one with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"

jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== fuzzing (each target ${FUZZ_SECONDS:-60} s)"
cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DPELMOR_FUZZ=ON -DFUZZ_SECONDS="${FUZZ_SECONDS:-60}" >/dev/null
if ! cmake --build "$root/build/fuzz" --target fuzz >"$root/build/fuzz.log" 2>&1; then
  tail -n 60 "$root/build/fuzz.log"
  echo "fuzzing found a problem; see build/fuzz.log"
  exit 1
fi
grep -E "^#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units" "$root/build/fuzz.log" || true

echo "== normal build"
cmake -S "$root" -B "$root/build/normal" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMOR_WERROR=ON >/dev/null
cmake --build "$root/build/normal" -j "$jobs"
ctest --test-dir "$root/build/normal" --output-on-failure -j "$jobs" >"$root/build/normal-ctest.log" 2>&1 \
  || { cat "$root/build/normal-ctest.log"; exit 1; }
tail -n 3 "$root/build/normal-ctest.log"

echo "== sanitizer build (address, undefined)"
cmake -S "$root" -B "$root/build/sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELMOR_SANITIZE=ON -DPELMOR_WERROR=ON \
  -DPELMOR_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build/sanitize" -j "$jobs"
ctest --test-dir "$root/build/sanitize" --output-on-failure -j "$jobs"

echo "== Windows build (mingw-w64), tests under Wine"
# The Wine prefix and its server end with the run, also when it fails.
trap '"$root/scripts/wine-run.sh" --stop' EXIT
windows_start=$(date +%s)
cmake -S "$root" -B "$root/build/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELMOR_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DPELMOR_BUILD_TESTS=ON -DPELMOR_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build/windows" -j "$jobs"
ctest --test-dir "$root/build/windows" --output-on-failure -j "$jobs"
echo "Windows step: $(( $(date +%s) - windows_start )) s"
