#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need.
# Quick when everything is already there.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgtest-dev libgmock-dev
          libbenchmark-dev libcli11-dev nlohmann-json3-dev fonts-ipafont-gothic qt6-translations-l10n
          clang libclang-rt-14-dev
          # the install test's checks, and dpkg-shlibdeps for the Debian package
          desktop-file-utils appstream man-db groff-base librsvg2-bin dpkg-dev
          # the test of the Ansible example (examples/ansible/)
          ansible-core)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
