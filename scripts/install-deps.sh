#!/usr/bin/env bash
# Installs the Debian packages Rollkeep needs to build, run and test.
# Quiet and quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-image-formats-plugins libqt6svg6
  libsqlite3-dev
  libssl-dev
  libtiff-dev zlib1g-dev
  libplist-dev libplist++-dev
  nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libimage-exiftool-perl
  tzdata
  shared-mime-info
  python3
  xvfb
  rsync
  exfatprogs exfat-fuse fuse3 mount
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
