#!/usr/bin/env bash
# Installs what is missing, builds the program and starts the wizard.
#
# With --demo, it first makes a throwaway old installation in build/demo and
# starts the wizard on it: a Wine-style prefix whose C: drive holds Pelmor
# v1.62's program folder with "_pelmor.prj" and three projects, and a home
# folder of its own, so that the trash the originals go to is in there too.
# Nothing outside build/demo is read or changed. Every --demo run starts
# from a fresh copy.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Before anything else: without a display the wizard cannot start, and the
# user would learn it only after the build, from Qt's abort. The program
# makes the same test itself (src/platform/Display.cpp) and says the same.
display_missing() {
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    return 1
  fi
  local platforms platform
  IFS=';' read -ra platforms <<<"${QT_QPA_PLATFORM:-xcb}"
  for platform in "${platforms[@]}"; do
    case "${platform%%:*}" in
      xcb | wayland*) ;;
      *) return 1 ;;
    esac
  done
  return 0
}
if display_missing; then
  echo "pelmor-migrate: no display to show the wizard on (neither DISPLAY nor WAYLAND_DISPLAY is set);" \
    "start it in a desktop session (xvfb-run gives it only an invisible display, of use to scripts)" >&2
  exit 2
fi

demo=false
args=()
for arg in "$@"; do
  case "$arg" in
    --demo) demo=true ;;
    *) args+=("$arg") ;;
  esac
done

"$root/scripts/install-deps.sh"
# Built (and said so) only when something is to be built: a start with
# nothing changed goes straight to the window.
build="$root/build/app"
first=true
[ -f "$build/build.ninja" ] && first=false
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELMOR_BUILD_TESTS=OFF -DPELMOR_BUILD_BENCH=OFF >/dev/null
if $first; then
  echo "Building the wizard in build/app (first run: a few minutes)"
  cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)"
elif ! cmake --build "$build" -- -n 2>/dev/null | grep -q "no work to do"; then
  echo "Building the wizard in build/app"
  cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)"
fi
program="$root/build/app/pelmor-migrate"
if [ ! -x "$program" ]; then
  echo "Built the core library; the wizard's window is not part of this build yet."
  exit 0
fi
if ! $demo; then
  exec "$program" "${args[@]}"
fi

# ---- the demo
demo_dir="$root/build/demo"
prefix="$demo_dir/prefix"
home="$demo_dir/home"
user=$(id -un 2>/dev/null || echo user)
old="$prefix/drive_c/Program Files/Pelmor"

rm -rf "$demo_dir"
mkdir -p "$prefix/dosdevices" "$old" "$prefix/drive_c/users/$user/AppData/Roaming" "$home/.local/share"
ln -s ../drive_c "$prefix/dosdevices/c:"
ln -s / "$prefix/dosdevices/z:"

# Writes stdin to a file as the old Pelmor wrote it: Shift-JIS, CR LF.
put() {
  sed 's/$/\r/' | iconv -f UTF-8 -t CP932 >"$1"
}

put "$old/_pelmor.prj" <<'EOF'
;Pelmor for Windows 9x/NT Initilization File
;Demo data, made by scripts/run.sh --demo.

;このファイルを直接改変すると，予期しない動作を招くことになるかもしれ
;ません。出来るだけいじらないようにして下さい。


[Lists]
C:\Program Files\Pelmor\Daily.prj=1
C:\Program Files\Pelmor\経理データ.prj=1
C:\Program Files\Pelmor\Photos.prj=0
EOF

project() {   # file, name, destination
  put "$old/$1" <<EOF
;Pelmor for Windows 9x/NT Project File
;Demo data, made by scripts/run.sh --demo.

;このファイルを直接改変すると，予期しない動作を招くことになるかもしれ
;ません。出来るだけいじらないようにして下さい。


[Project]
Name=$2
Version=1
FirstCreatedDate=38353.5
UpdateDate=38720.25
PreviousExecuted=38719.75
LastExecutedDate=38720.75
Destination=$3
HistoryDestination=
SourceItems=2
Compression=0
ConfirmFileCheck=1
ConfirmDeleteFile=1
CheckDestinationSerial=0
DestinationSerial=
HistoryDestinationSerial=
ErrorRange=3
DelayDelete=0
[ExecuteOption]
Appointment=1
Interval=90
IdleTime=5
PerfectInterval=5
NormalDone=0
MaxHistory=10
ExecuteOnStarting=0
Time0=0.75
Day0=0
EOF
}
project "Daily.prj" "毎日のバックアップ" 'D:\Backup\Daily'
project "経理データ.prj" "経理データ" 'D:\Backup\経理'
project "Photos.prj" "写真" 'E:\Photos'
printf 'update history of Daily\r\n' >"$old/Daily.upd"
printf 'log of Daily\r\n' >"$old/Daily.log"
printf 'table of the accounts\r\n' | iconv -f UTF-8 -t CP932 >"$old/経理データ.tbl"
printf 'log of the accounts\r\n' >"$old/経理データ.log"
printf 'timestamps of Photos\r\n' >"$old/Photos.tat"

cat <<EOF
Demo installation: $old
  In the wizard, choose C:\\Program Files\\Pelmor\\_pelmor.prj as the origin.
After the migration:
  copies, _pelmor.prj, tarvex.txt: $prefix/drive_c/users/$user/AppData/Roaming/Pelmor
  trash (originals, when deleted):  $home/.local/share/Trash/files
EOF

# The window system still needs the real session's credentials.
if [ -z "${XAUTHORITY:-}" ] && [ -f "${HOME:-/nonexistent}/.Xauthority" ]; then
  export XAUTHORITY="$HOME/.Xauthority"
fi
export WINEPREFIX="$prefix" HOME="$home" XDG_DATA_HOME="$home/.local/share"
unset XDG_CONFIG_HOME
exec "$program" "${args[@]}"
