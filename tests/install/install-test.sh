#!/usr/bin/env bash
# Installs the build into a throwaway DESTDIR, as a package would, and
# checks what lands there: exactly the expected files, a desktop entry and
# metainfo that the desktop's own validators accept, icons that exist at
# their sizes, manual pages that render without warnings and document
# every option of the tool, and programs that start from /usr/bin.
#   install-test.sh <cmake> <build folder>
set -u
cmake=$1
build=$2
app_id=jp.pelmor.migrate
failures=0

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dest=$root/dest
if ! DESTDIR=$dest "$cmake" --install "$build" --prefix /usr >"$root/install.log" 2>&1; then
  cat "$root/install.log"
  echo "FAIL cmake --install"
  exit 1
fi
usr=$dest/usr

# Exactly these, and nothing else: no libraries, headers, tests or helpers.
expected="usr/bin/pelmor-migrate
usr/bin/pelmor-migrate-cli
usr/share/applications/$app_id.desktop
usr/share/icons/hicolor/32x32/apps/$app_id.png
usr/share/icons/hicolor/scalable/apps/$app_id.svg
usr/share/man/man1/pelmor-migrate-cli.1.gz
usr/share/man/man1/pelmor-migrate.1.gz
usr/share/metainfo/$app_id.metainfo.xml"
installed=$(cd "$dest" && find . -mindepth 1 ! -type d | sed 's|^\./||' | LC_ALL=C sort)
if [ "$installed" != "$(LC_ALL=C sort <<<"$expected")" ]; then
  fail "installed files differ from the expected list (< expected, > installed):"
  diff <(LC_ALL=C sort <<<"$expected") <(printf '%s\n' "$installed") | grep '^[<>]'
fi
for program in pelmor-migrate pelmor-migrate-cli; do
  [ -x "$usr/bin/$program" ] || fail "$program is not executable"
done

# ---- the desktop entry and the metainfo
desktop=$usr/share/applications/$app_id.desktop
out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net --strict "$usr/share/metainfo/$app_id.metainfo.xml" 2>&1) \
  || fail "appstreamcli validate: $out"
# Installed together: the metainfo's launcher is the installed desktop
# entry, whose program and icon are the installed ones.
out=$(appstreamcli validate-tree --no-net --strict "$dest/usr" 2>&1) || fail "appstreamcli validate-tree: $out"
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Exec)" = pelmor-migrate ] || fail "desktop entry: Exec is '$(key Exec)'"
[ "$(key Icon)" = "$app_id" ] || fail "desktop entry: Icon is '$(key Icon)', not $app_id"
[ -n "$(key 'Name\[ja\]')" ] && [ -n "$(key 'Comment\[ja\]')" ] || fail "desktop entry: no Japanese name or comment"

# ---- the icons: a 32x32 PNG, and an SVG that renders
png=$usr/share/icons/hicolor/32x32/apps/$app_id.png
signature=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
size=$(od -An -tu1 -j16 -N8 "$png" | tr -s ' \n' ' ')
[ "$signature" = 89504e470d0a1a0a ] || fail "32x32 icon is not a PNG"
[ "$size" = " 0 0 0 32 0 0 0 32 " ] || fail "32x32 icon's width and height are bytes$size"
rsvg-convert -w 256 -h 256 "$usr/share/icons/hicolor/scalable/apps/$app_id.svg" -o "$root/icon.png" 2>"$root/rsvg.err" \
  && [ -s "$root/icon.png" ] || fail "the scalable icon does not render: $(cat "$root/rsvg.err")"

# ---- the programs, started from where they were installed
version=$("$usr/bin/pelmor-migrate-cli" --version 2>&1) || fail "pelmor-migrate-cli --version: status $?"
case "$version" in
  "pelmor-migrate-cli "[0-9]*) ;;
  *) fail "pelmor-migrate-cli --version says '$version'" ;;
esac
version=${version#pelmor-migrate-cli }
help=$("$usr/bin/pelmor-migrate-cli" --help 2>&1) || fail "pelmor-migrate-cli --help: status $?"
grep -q "^Usage: pelmor-migrate-cli" <<<"$help" || fail "pelmor-migrate-cli --help prints no usage"
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/pelmor-migrate" 2>&1 </dev/null)
rc=$?
[ "$rc" -eq 2 ] && grep -q "no display" <<<"$err" || fail "pelmor-migrate without a display: status $rc, said '$err'"

# ---- the manual pages
for page in pelmor-migrate pelmor-migrate-cli; do
  file=$usr/share/man/man1/$page.1.gz
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>"$root/man.err")
  [ -s "$root/man.err" ] && fail "man $page: $(head -n 5 "$root/man.err")"
  grep -q "^ *$page - " <<<"$text" || fail "man $page: no NAME line"
  grep -q "^pelmor-migrate $version " <<<"$text" || fail "man $page: not for version $version"
done
# Every option that --help lists has its own entry under OPTIONS (a tag
# line such as "       -h, --help"), not just a mention somewhere.
options=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$usr/share/man/man1/pelmor-migrate-cli.1.gz" 2>/dev/null |
  sed -n '/^OPTIONS$/,/^[A-Z]/p')
for option in $(grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' <<<"$help" | tr -d ' ,' | sort -u); do
  grep -qE -- "^       (-[-a-z]+, )*$option(,| |$)" <<<"$options" \
    || fail "man pelmor-migrate-cli: OPTIONS has no entry for $option"
done

[ "$failures" -eq 0 ] && echo "ok   installed $(wc -l <<<"$installed") files; validators, icons, programs and manual pages pass"
exit $((failures > 0))
