#!/usr/bin/env bash
# Ctrl-C reaches the Windows tool as a stop request, not as its end: the
# listener is started under Wine, Ctrl-C is pressed (SIGINT to the Wine
# process, which Wine hands to the program as CTRL_C_EVENT), and the
# listener must tell SIGINT (2) and exit by itself.
#   stop-request.sh WINE_RUN LISTENER_EXE
set -euo pipefail
wine_run=$1
listener=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# The first program of a fresh prefix makes it, which takes a while and more
# under load: the prefix is made first, and the listener has a minute to start.
"$wine_run" cmd /c exit
"$wine_run" "$listener" >"$out" 2>&1 &
pid=$!
for _ in $(seq 1 1200); do
  grep -q listening "$out" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
grep -q listening "$out" || { echo "FAILED: the listener did not start"; cat "$out"; exit 1; }
kill -INT "$pid"
status=0
wait "$pid" || status=$?
grep -qx $'signal 2\r\\?' "$out" || { echo "FAILED: no SIGINT told (status $status)"; cat "$out"; exit 1; }
[ "$status" -eq 0 ] || { echo "FAILED: the listener ended with status $status"; exit 1; }
echo "stop request: Ctrl-C told as SIGINT"
