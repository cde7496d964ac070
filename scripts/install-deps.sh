#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need.
# Quick when everything is already there.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgtest-dev libgmock-dev
          libbenchmark-dev libcli11-dev nlohmann-json3-dev fonts-ipafont-gothic qt6-translations-l10n
          clang libclang-rt-14-dev
          # the Windows cross-compiler, which checks our headers beside <windows.h>
          g++-mingw-w64-x86-64-posix
          # the install test's checks, and dpkg-shlibdeps for the Debian package
          desktop-file-utils appstream man-db groff-base librsvg2-bin dpkg-dev
          # the Windows build and its tests: GoogleTest's sources, Wine, and
          # the Japanese locale under which Wine's ANSI code page is 932
          googletest wine wine64 locales
          # the test of the Ansible example (examples/ansible/)
          ansible-core)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Wine takes its ANSI code page from the locale: 932 only under ja_JP.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
  echo "Generating the ja_JP.UTF-8 locale"
  $sudo sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
