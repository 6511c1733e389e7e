#!/usr/bin/env bash
# Installs the built program into a temporary prefix and checks what a desktop relies on.
set -euo pipefail
build_dir="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
for f in bin/vexalor bin/vexalor-gen share/vexalor/vexalor.html share/vexalor/demo.vxl \
         share/applications/vexalor.desktop share/mime/packages/vexalor.xml \
         share/icons/hicolor/48x48/apps/vexalor.png share/icons/hicolor/256x256/apps/vexalor.png; do
  [ -s "$prefix/$f" ] || fail "$f not installed"
done

# The installed program runs from its new place.
"$prefix/bin/vexalor" --version | grep -q '^vexalor ' || fail "installed program does not run"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/vexalor.desktop" || fail "desktop file rejected"
fi
if command -v update-mime-database >/dev/null; then
  update-mime-database "$prefix/share/mime" 2>/dev/null || fail "MIME type rejected"
  grep -q 'application/x-vexalor:\*\.vxl' "$prefix/share/mime/globs2" || fail "*.vxl not mapped"
  grep -aq 'application/x-vexalor' "$prefix/share/mime/magic" || fail "no magic for application/x-vexalor"
fi
echo "install: ok"
