#!/usr/bin/env bash
# Installs what is missing, builds the program and starts the wizard.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/app" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELMOR_BUILD_TESTS=OFF -DPELMOR_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build/app" -j "$(nproc 2>/dev/null || echo 2)"
if [ -x "$root/build/app/pelmor-migrate" ]; then
  exec "$root/build/app/pelmor-migrate" "$@"
fi
echo "Built the core library; the wizard's window is not part of this build yet."
