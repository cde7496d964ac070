#!/usr/bin/env bash
# Runs a Windows executable under Wine in the build's own prefix:
#   scripts/wine-run.sh PROGRAM.exe [ARGS...]
# The prefix (build/windows/wine, or $PELMOR_WINEPREFIX) is made on first
# use, with its own home folder beside it, so no test touches the user's
# ~/.wine or the desktop's real trash. Wine's ANSI code page follows the
# locale: ja_JP.UTF-8 makes it 932, as on a Japanese Windows.
# A wine server is kept for a while after the last program ends, so that
# each start costs a tenth of a second instead of two; `wine-run.sh --stop`
# ends it at once.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

export WINEPREFIX="${PELMOR_WINEPREFIX:-$root/build/windows/wine}"
export HOME="${PELMOR_WINEHOME:-$(dirname "$WINEPREFIX")/home}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
unset DISPLAY WAYLAND_DISPLAY XDG_DATA_HOME XDG_CONFIG_HOME
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)

if [ "${1:-}" = "--stop" ]; then
  [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null || true
  exit 0
fi

mkdir -p "$HOME" "$(dirname "$WINEPREFIX")"
(
  # One program makes the prefix; the others wait for it. The wine server
  # outlives this and must not hold the lock meanwhile: it is started
  # without the lock's descriptor, or every later program would wait for
  # the server to end.
  flock 9
  if [ ! -f "$WINEPREFIX/.pelmor-ready" ]; then
    rm -rf "$WINEPREFIX"
    "$wine" wineboot -i >/dev/null 2>&1 9>&-
    wineserver -w 9>&-
    touch "$WINEPREFIX/.pelmor-ready"
  fi
  # Nor may it, or the system processes that Wine starts for the first
  # program it serves, hold this program's output: whoever reads that (a
  # test runner's pipe) would wait for the server's end instead of the
  # program's. A new server is given a first program of its own.
  if wineserver -p30 </dev/null >/dev/null 2>&1 9>&-; then
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$(dirname "$WINEPREFIX")/.wine-run.lock"

exec "$wine" "$@"
