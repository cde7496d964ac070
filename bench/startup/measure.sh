#!/usr/bin/env bash
# Start-up to the first painted window, as the X server sees it: the wizard
# beside a bare Qt window with one label, alternating, in one Xvfb server.
#   bash bench/startup/measure.sh [runs]        (default 60 of each)
# Needs a Release build in build/bench (made here) and Xvfb.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runs=${1:-60}
"$root/scripts/install-deps.sh"
for p in xvfb xauth libx11-dev libxdamage-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$p" >/dev/null
done
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELMOR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target pelmor-migrate bench_bare_window >/dev/null
cc -O2 -o "$build/first_paint" "$root/bench/startup/first_paint.c" -lX11 -lXdamage

cat >"$build/startup-runs.sh" <<INNER
one() { for t in 1 2 3 4 5; do out=\$("$build/first_paint" "\$1" 2>/dev/null) && [ -n "\$out" ] && { echo "\$out"; return; }; sleep 0.2; done; }
for i in \$(seq 1 $runs); do
  echo "bare \$(one "$build/bench/bench_bare_window")"
  echo "wizard \$(one "$build/pelmor-migrate")"
done
INNER
xvfb-run -a -s '-screen 0 1024x768x24' bash "$build/startup-runs.sh" >"$build/startup-results.txt"
python3 - "$build/startup-results.txt" <<'PY'
import statistics, sys
runs = {'bare': [], 'wizard': []}
for line in open(sys.argv[1]):
    f = line.split()
    if len(f) == 3:
        runs[f[0]].append(float(f[2]))
for name, v in runs.items():
    print('%-6s %3d runs: first paint median %.1f ms (fastest %.1f ms)' % (name, len(v), statistics.median(v), min(v)))
print('ratio of medians %.2f' % (statistics.median(runs['wizard']) / statistics.median(runs['bare'])))
PY
