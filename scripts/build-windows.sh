#!/usr/bin/env bash
# Cross-builds the Windows command-line tool, one static executable that
# needs nothing beside it, as build/windows/pelmor-migrate-cli.exe; with
# --tests, the Windows test programs too. Debian's mingw-w64 compiler;
# nothing is downloaded.
#   bash scripts/build-windows.sh [--tests]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"

tests=OFF
[ "${1:-}" = "--tests" ] && tests=ON
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$root/build/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DPELMOR_WERROR=ON \
  -DPELMOR_BUILD_TESTS=$tests -DPELMOR_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build/windows" -j "$jobs"
