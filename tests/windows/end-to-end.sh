#!/usr/bin/env bash
# One migration under Wine, as an administrator would run it: an old
# installation in C:\Program Files\Pelmor of the build's Wine prefix is
# migrated for every user with --all-users --delete, and afterwards each
# user's Pelmor folder holds the copies, the list and the log, and the
# originals are in the trash that Wine maps the Recycle Bin to.
#   end-to-end.sh WINE_RUN CLI_EXE
set -euo pipefail
wine_run=$1
cli=$2
"$wine_run" cmd /c exit   # makes the prefix if it is not there yet
prefix="${PELMOR_WINEPREFIX:-$(cd "$(dirname "$wine_run")/.." && pwd)/build/windows/wine}"
home="$(dirname "$prefix")/home"
c="$prefix/drive_c"
old="$c/Program Files/Pelmor"
users=(alice "日本太郎")

rm -rf "$old" "$c/users/"*/AppData/Roaming/Pelmor
# Earlier runs' originals leave the trash, so that only this run's count.
for info in "$home/.local/share/Trash/info/"*.trashinfo; do
  [ -f "$info" ] && grep -q '^Path=.*/Program%20Files/Pelmor/' "$info" || continue
  rm -rf "$home/.local/share/Trash/files/$(basename "$info" .trashinfo)" "$info"
done
for user in "${users[@]}"; do
  rm -rf "$c/users/$user"
  mkdir -p "$c/users/$user/AppData/Roaming"
done
mkdir -p "$old"
sjis() { iconv -f UTF-8 -t CP932; }
printf '[Lists]\r\nC:\\Program Files\\Pelmor\\a.prj=1\r\nC:\\Program Files\\Pelmor\\日次.prj=0\r\n' | sjis >"$old/_pelmor.prj"
printf '[Project]\r\nName=Daily\r\n' >"$old/a.prj"
printf 'log of a' >"$old/a.log"
printf '[Project]\r\nName=日次\r\n' | sjis >"$old/$(printf '日次.prj')"
printf 'tbl' >"$old/日次.tbl"

report=$(mktemp)
trap 'rm -f "$report"' EXIT
fail() { echo "FAILED: $*"; cat "$report"; exit 1; }

# A Japanese argument reaches the tool whole (the wide command line, not
# the ANSI one), and the report shows it in UTF-8.
"$wine_run" "$cli" --dry-run --target 'C:\users\日本太郎\AppData\Roaming\Pelmor' --json - \
  'C:\Program Files\Pelmor\_pelmor.prj' >"$report" 2>/dev/null || fail "the dry run failed"
grep -q '"target": "C:\\\\users\\\\日本太郎\\\\AppData\\\\Roaming\\\\Pelmor"' "$report" \
  || fail "the Japanese target did not come through"

status=0
"$wine_run" "$cli" --all-users --delete --json - 'C:\Program Files\Pelmor\_pelmor.prj' >"$report" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q '"result": "done"' "$report" || fail "the report does not say done"

for user in "${users[@]}"; do
  target="$c/users/$user/AppData/Roaming/Pelmor"
  for f in a.prj a.log 日次.prj 日次.tbl _pelmor.prj tarvex.txt; do
    [ -f "$target/$f" ] || fail "$user: no $f in its Pelmor folder"
  done
  cmp -s "$target/a.log" <(printf 'log of a') || fail "$user: a.log differs"
  list=$(iconv -f CP932 -t UTF-8 <"$target/_pelmor.prj")
  grep -qi "AppData\\\\Roaming\\\\Pelmor\\\\日次.prj=" <<<"$list" || fail "$user: 日次.prj not registered"
  grep -q "\"user\": \"$user\"" "$report" || fail "$user is not in the report"
done

# The originals are gone from the old folder and in Wine's trash, each with
# a record of where it was.
urlencode() {
  local LC_ALL=C text=$1 i c out=""
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    case $c in [a-zA-Z0-9._~-]) out+=$c ;; *) out+=$(printf '%%%02X' "'$c") ;; esac
  done
  printf '%s' "$out"
}
for f in a.prj a.log 日次.prj 日次.tbl; do
  [ ! -e "$old/$f" ] || fail "$f is still in the old folder"
  grep -lqx "Path=.*/Program%20Files/Pelmor/$(urlencode "$f")" "$home/.local/share/Trash/info/"*.trashinfo \
    2>/dev/null || fail "$f is not in the trash"
done
[ -f "$old/_pelmor.prj" ] || fail "the old list itself was deleted"
echo "end-to-end: ${#users[@]} users migrated, originals in the trash"
