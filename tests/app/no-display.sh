#!/usr/bin/env bash
# Without a display, the program and scripts/run.sh each print one line
# (what is missing, and what to do) and exit with 2, run.sh before it
# installs or builds anything.
#   no-display.sh <pelmor-migrate> <scripts/run.sh>
set -u
program=$1
run=$2
failures=0

expect_refusal() {   # name, then the command and its arguments
  local name=$1
  shift
  local out err rc
  out=$(mktemp)
  err=$(mktemp)
  env -u DISPLAY -u WAYLAND_DISPLAY "$@" >"$out" 2>"$err" </dev/null
  rc=$?
  local problem=""
  [ "$rc" -eq 2 ] || problem="exit code $rc, not 2"
  [ -s "$out" ] && problem="$problem; printed on stdout: $(head -c 200 "$out")"
  [ "$(wc -l <"$err")" -eq 1 ] || problem="$problem; not one line on stderr"
  grep -q "no display" "$err" && grep -q "DISPLAY" "$err" && grep -q "xvfb-run" "$err" \
    || problem="$problem; the line does not say what is missing and what to do"
  if [ -n "$problem" ]; then
    echo "FAIL $name: ${problem#; }"
    sed 's/^/  stderr: /' "$err" | head -n 5
    failures=$((failures + 1))
  else
    echo "ok   $name: $(cat "$err")"
  fi
  rm -f "$out" "$err"
}

expect_refusal "program, no platform named" env -u QT_QPA_PLATFORM "$program"
expect_refusal "program, X11 asked for" env QT_QPA_PLATFORM=xcb "$program"
expect_refusal "program, Wayland then X11" env "QT_QPA_PLATFORM=wayland;xcb" "$program"
expect_refusal "run.sh" env -u QT_QPA_PLATFORM bash "$run"
expect_refusal "run.sh --demo" env -u QT_QPA_PLATFORM bash "$run" --demo
exit $((failures > 0))
