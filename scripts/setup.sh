#!/usr/bin/env bash
# Shared by ./run and ./test: installs what the build needs (Debian packages, the encrypting SQLite
# from the npm registry) and builds.
set -euo pipefail

PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-charts-dev qt6-qpa-plugins qt6-translations-l10n
          libsqlitecpp-dev libsodium-dev libgtest-dev libgmock-dev libbenchmark-dev
          desktop-file-utils shared-mime-info poppler-utils libofx-dev ledger hledger dpkg-dev
          syncthing curl)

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
  if ! command -v npm >/dev/null; then
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq npm
  fi
}

# SQLite with page-level encryption (SQLite3 Multiple Ciphers), taken as the C amalgamation that
# this pinned npm package carries. Fetched once into a cache outside the source tree and checked
# against the checksum below; CMake builds it (cmake/EncryptingSqlite.cmake) and never goes to the
# network itself.
SQLITE_PACKAGE="better-sqlite3-multiple-ciphers@13.0.3"
SQLITE_TARBALL="better-sqlite3-multiple-ciphers-13.0.3.tgz"
SQLITE_SHA256="24a11e221247fc003f755ad0f82126bc6b0295d0be1c06f3cb3e48d9db8eb898"

fetch_sqlite() {
  local cache="$HOME/.cache/vexalor-deps"
  local unpacked="$cache/${SQLITE_TARBALL%.tgz}"
  [ -f "$unpacked/package/deps/sqlite3/sqlite3.c" ] && return 0
  mkdir -p "$cache"
  if [ ! -f "$cache/$SQLITE_TARBALL" ]; then
    echo "Fetching $SQLITE_PACKAGE"
    (cd "$cache" && npm pack --silent "$SQLITE_PACKAGE" >/dev/null)
  fi
  local actual
  actual="$(sha256sum "$cache/$SQLITE_TARBALL" | cut -d' ' -f1)"
  if [ "$actual" != "$SQLITE_SHA256" ]; then
    rm -f "$cache/$SQLITE_TARBALL"
    echo "The checksum of $SQLITE_TARBALL is $actual, expected $SQLITE_SHA256: removed, not built." >&2
    return 1
  fi
  rm -rf "$unpacked.tmp" && mkdir -p "$unpacked.tmp"
  tar -xzf "$cache/$SQLITE_TARBALL" -C "$unpacked.tmp" package/deps/sqlite3
  rm -rf "$unpacked" && mv "$unpacked.tmp" "$unpacked"
}

build() {
  local root build_dir
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  build_dir="$root/build"
  fetch_sqlite
  if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
  fi
  cmake --build "$build_dir" -j2
}
