#!/usr/bin/env bash
# Shared by ./run and ./test: installs what the build needs (Debian packages only) and builds.
set -euo pipefail

PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-charts-dev qt6-qpa-plugins qt6-translations-l10n
          libsqlite3-dev libsqlitecpp-dev libsodium-dev libgtest-dev libgmock-dev libbenchmark-dev
          desktop-file-utils shared-mime-info poppler-utils libofx-dev ledger dpkg-dev)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

build() {
  local root build_dir
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  build_dir="$root/build"
  if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
  fi
  cmake --build "$build_dir" -j2
}
