#!/usr/bin/env bash
# Every built program carries the encrypting SQLite linked in, and none loads the system
# libsqlite3 beside it: two copies in one process break SQLite's file locking.
set -euo pipefail
bin_dir="$1"
fail() { echo "FAILED: $*" >&2; exit 1; }

checked=0
for exe in "$bin_dir"/*; do
  [ -f "$exe" ] && [ -x "$exe" ] || continue
  head -c 4 "$exe" | grep -q $'\x7fELF' || continue
  if readelf -d "$exe" | grep NEEDED | grep -qi 'sqlite'; then
    fail "$(basename "$exe") needs $(readelf -d "$exe" | grep NEEDED | grep -io 'lib[a-z0-9]*sqlite[^]]*')"
  fi
  # Nor does any library it loads bring one in.
  if ldd "$exe" | grep -qi 'libsqlite'; then
    fail "$(basename "$exe") loads $(ldd "$exe" | grep -io 'libsqlite[^ ]*')"
  fi
  checked=$((checked + 1))
done
[ "$checked" -gt 0 ] || fail "no programs found in $bin_dir"
# The program itself holds the encrypting SQLite.
grep -aq 'SQLite3 Multiple Ciphers' "$bin_dir/vexalor" || fail "vexalor lacks the encrypting SQLite"
echo "one SQLite: ok ($checked programs)"
