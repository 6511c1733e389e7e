#!/usr/bin/env bash
# Builds the Debian package and unpacks it into a scratch root: its files, its Depends and the
# desktop entry as a desktop checks it.
set -euo pipefail
build_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

command -v cpack >/dev/null && command -v dpkg-deb >/dev/null || { echo "no cpack or dpkg-deb: skipped"; exit 0; }
(cd "$build_dir" && cpack -G DEB -B "$work/out" >/dev/null) || fail "cpack -G DEB"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")"
deb="$work/out/vexalor_${version}_amd64.deb"
[ -s "$deb" ] || fail "$(basename "$deb") not made"

root="$work/root"
dpkg -x "$deb" "$root"
for f in usr/bin/vexalor usr/bin/vexalor-gen usr/share/vexalor/vexalor.html usr/share/vexalor/license.txt \
         usr/share/vexalor/demo.vxl usr/share/applications/vexalor.desktop usr/share/mime/packages/vexalor.xml \
         usr/share/doc/vexalor/copyright usr/share/doc/vexalor/changelog.gz \
         usr/share/man/man1/vexalor.1.gz usr/share/man/man1/vexalor-gen.1.gz \
         usr/share/bash-completion/completions/vexalor; do
  [ -s "$root/$f" ] || fail "$f not in the package"
done
for size in 16 24 32 48 64 128 256; do
  [ -s "$root/usr/share/icons/hicolor/${size}x${size}/apps/vexalor.png" ] || fail "icon ${size}x${size} missing"
done
# Nothing from the build or the tests travels along.
extra="$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -Ev '^\./usr/(bin/vexalor(-gen)?|share/(vexalor|applications|mime|icons|doc|man|bash-completion)(/.*)?|bin/|share/)?$' || true)"
[ -z "$extra" ] || fail "unexpected files: $extra"

# Depends come from the libraries the program is linked with.
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in $(ldd "$root/usr/bin/vexalor" | awk '/=>/ {print $3}' | grep -E 'libQt6Widgets|libsqlite3|libsodium|libofx'); do
  pkg="$(dpkg -S "$(readlink -f "$lib")" 2>/dev/null | cut -d: -f1 | head -1)" || true
  [ -z "$pkg" ] || [[ "$depends" == *"$pkg"* ]] || fail "Depends lacks $pkg (for $lib): $depends"
done
dpkg-deb -I "$deb" triggers | grep -q '/usr/share/mime/packages' || fail "no trigger for the MIME database"

# The unpacked program runs and finds its files beside it.
QT_QPA_PLATFORM=offscreen "$root/usr/bin/vexalor" --version | grep -q '^vexalor ' || fail "packaged program does not run"
"$root/usr/bin/vexalor" export journal --output "$work/demo.journal" "$root/usr/share/vexalor/demo.vxl" \
  || fail "journal of the packaged demo"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/vexalor.desktop" || fail "desktop file rejected"
fi
# The manual pages read as man reads them, without a warning; the completion is bash that loads.
if command -v groff >/dev/null; then
  for page in vexalor vexalor-gen; do
    warnings="$(zcat "$root/usr/share/man/man1/$page.1.gz" | groff -k -man -Tutf8 -ww -z 2>&1)"
    [ -z "$warnings" ] || fail "$page.1: $warnings"
  done
fi
bash -c "source '$root/usr/share/bash-completion/completions/vexalor' && complete -p vexalor" >/dev/null \
  || fail "bash completion does not load"
echo "package: ok"
