#!/usr/bin/env bash
# pelmor-migrate-cli --all-users on 20 users x 50 projects, each project with
# three sibling files, beside cp -r of the same files into the same folders,
# measured in one run. Each figure is the best of ROUNDS rounds; every round
# starts from empty user folders.
#
#   bash bench/bench_cli.sh [path/to/pelmor-migrate-cli]
#
# The default tool is build/rel/pelmor-migrate-cli (a Release build). USERS,
# PROJECTS and ROUNDS change the sizes.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tool=${1:-$root/build/rel/pelmor-migrate-cli}
users=${USERS:-20}
projects=${PROJECTS:-50}
rounds=${ROUNDS:-3}
if [ ! -x "$tool" ]; then
  echo "No tool at $tool; build it first, e.g." >&2
  echo "  cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build/rel --target pelmor-migrate-cli" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/pelmor-bench-cli-XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
old="$prefix/drive_c/Program Files/Pelmor"
mkdir -p "$prefix/dosdevices" "$old" "$work/home"
ln -s ../drive_c "$prefix/dosdevices/c:"
ln -s / "$prefix/dosdevices/z:"

# The old installation: a list of the projects, and for each project its
# settings file and an update list, a log and a table of its own size.
{
  printf '[Lists]\r\n'
  for i in $(seq -w 1 "$projects"); do
    printf 'C:\\Program Files\\Pelmor\\project%s.prj=1\r\n' "$i"
  done
} >"$old/_pelmor.prj"
for i in $(seq -w 1 "$projects"); do
  printf '[Project]\r\nName=Project %s\r\nVersion=1\r\nDestination=D:\\Backup\\%s\r\nSourceItems=2\r\n' "$i" "$i" \
    >"$old/project$i.prj"
  head -c 16384 /dev/urandom >"$old/project$i.upd"
  head -c 8192 /dev/urandom >"$old/project$i.log"
  head -c 4096 /dev/urandom >"$old/project$i.tbl"
done
files_per_user=$(find "$old" -type f ! -name _pelmor.prj | wc -l)
bytes_per_user=$(du -sb "$old" | cut -f1)

fresh_users() {
  rm -rf "$prefix/drive_c/users"
  for u in $(seq -w 1 "$users"); do
    mkdir -p "$prefix/drive_c/users/user$u/AppData/Roaming"
  done
  sync
}

now() { date +%s%N; }
best_tool=""
best_cp=""
best_cp_sync=""
keep_best() { # name, nanoseconds
  local current=${!1}
  if [ -z "$current" ] || [ "$2" -lt "$current" ]; then printf -v "$1" '%s' "$2"; fi
}

for round in $(seq 1 "$rounds"); do
  fresh_users
  start=$(now)
  WINEPREFIX="$prefix" HOME="$work/home" "$tool" --all-users 'C:\Program Files\Pelmor\_pelmor.prj' 2>"$work/tool.err" \
    || { cat "$work/tool.err" >&2; exit 1; }
  keep_best best_tool $(($(now) - start))
  copied=$(find "$prefix/drive_c/users" -type f ! -name _pelmor.prj ! -name tarvex.txt | wc -l)
  if [ "$copied" -ne $((files_per_user * users)) ]; then
    echo "round $round: the tool copied $copied files, not $((files_per_user * users))" >&2
    exit 1
  fi

  fresh_users
  start=$(now)
  for u in $(seq -w 1 "$users"); do
    cp -r "$old" "$prefix/drive_c/users/user$u/AppData/Roaming/Pelmor"
  done
  keep_best best_cp $(($(now) - start))

  fresh_users
  start=$(now)
  for u in $(seq -w 1 "$users"); do
    cp -r "$old" "$prefix/drive_c/users/user$u/AppData/Roaming/Pelmor"
  done
  sync
  keep_best best_cp_sync $(($(now) - start))
done

ms() { awk -v ns="$1" 'BEGIN { printf "%.1f ms", ns / 1e6 }'; }
echo "$users users x $projects projects: $((files_per_user * users)) files, $((bytes_per_user * users / 1024)) KiB; best of $rounds"
echo "  pelmor-migrate-cli --all-users  $(ms "$best_tool")  (copies checked and flushed, lists, logs)"
echo "  cp -r, once per user            $(ms "$best_cp")"
echo "  cp -r, once per user, then sync $(ms "$best_cp_sync")"
awk -v t="$best_tool" -v c="$best_cp" -v s="$best_cp_sync" \
  'BEGIN { printf "  ratio to cp -r: %.2f; to cp -r then sync: %.2f\n", t / c, t / s }'
