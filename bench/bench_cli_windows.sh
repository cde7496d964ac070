#!/usr/bin/env bash
# pelmor-migrate-cli.exe --all-users under Wine on USERS users x PROJECTS
# projects (each with three sibling files), beside Wine's xcopy of the same
# files into the same folders, in one run. Each figure is the best of
# ROUNDS rounds; every round starts from empty user folders.
#
#   bash bench/bench_cli_windows.sh [path/to/pelmor-migrate-cli.exe]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tool=${1:-$root/build/windows/pelmor-migrate-cli.exe}
users=${USERS:-10}
projects=${PROJECTS:-50}
rounds=${ROUNDS:-3}
run="$root/scripts/wine-run.sh"
export PELMOR_WINEPREFIX="${PELMOR_WINEPREFIX:-$root/build/windows/bench-wine}"
"$run" cmd /c exit
c="$PELMOR_WINEPREFIX/drive_c"
old="$c/Program Files/PelmorBench"
rm -rf "$old"
mkdir -p "$old"
{
  printf '[Lists]\r\n'
  for i in $(seq -w 1 "$projects"); do printf 'C:\\Program Files\\PelmorBench\\project%s.prj=1\r\n' "$i"; done
} >"$old/_pelmor.prj"
for i in $(seq -w 1 "$projects"); do
  printf '[Project]\r\nName=Project %s\r\nVersion=1\r\n' "$i" >"$old/project$i.prj"
  head -c 4096 /dev/urandom >"$old/project$i.upd"
  head -c 16384 /dev/urandom >"$old/project$i.log"
  head -c 65536 /dev/urandom >"$old/project$i.tbl"
done
names=()
for u in $(seq -w 1 "$users"); do names+=("bench$u"); done
reset() {
  rm -rf "$c/users/"*/AppData/Roaming/Pelmor
  for n in "${names[@]}"; do mkdir -p "$c/users/$n/AppData/Roaming"; done
}
# xcopy copies the project files (not the list) into each user's folder,
# the tool's users (every user folder but Public).
batch="$c/bench-xcopy.cmd"
{
  for n in $(ls "$c/users" | grep -v '^Public$'); do
    printf 'xcopy "C:\\Program Files\\PelmorBench\\project*.*" "C:\\users\\%s\\AppData\\Roaming\\Pelmor\\" /I /Y /Q >NUL\r\n' "$n"
  done
} >"$batch"
best() { sort -n | head -1; }
time_of() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); echo "$e - $s" | bc; }
tool_times=(); xcopy_times=()
for r in $(seq 1 "$rounds"); do
  reset; xcopy_times+=("$(time_of "$run" cmd /c 'C:\bench-xcopy.cmd')")
  reset; tool_times+=("$(time_of "$run" "$tool" --all-users 'C:\Program Files\PelmorBench\_pelmor.prj')")
done
t=$(printf '%s\n' "${tool_times[@]}" | best); x=$(printf '%s\n' "${xcopy_times[@]}" | best)
echo "users=$(ls "$c/users" | grep -vc '^Public$') projects=$projects files_per_user=$((projects * 4))"
echo "pelmor-migrate-cli.exe: ${t} s   xcopy: ${x} s   ratio: $(echo "scale=2; $t / $x" | bc)"
reset
rm -rf "$old" "$batch"
"$run" --stop
