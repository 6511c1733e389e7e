#!/usr/bin/env bash
# The same questions asked of the program, ledger and hledger on one generated household, at each
# size: CPU time and resident memory of each whole process (the median of RUNS runs), and for the
# program the encrypted household's CPU next to the plain one's, net of deriving the key (the
# difference between the encrypted and the plain check of a ten-entry household). Prints a
# Markdown table.
#   bench/against_ledger.sh [SIZES...]      (default: 10000 100000 1000000; RUNS=3; BIN=build/bin)
# Households and journals are kept in VEXALOR_BENCH_DATA (/tmp/vexalor-ledger) between runs.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BIN:-$PWD/build/bin}
RUNS=${RUNS:-3}
DATA=${VEXALOR_BENCH_DATA:-/tmp/vexalor-ledger}
PASSWORD=bench
SIZES=("$@")
((${#SIZES[@]})) || SIZES=(10000 100000 1000000)
mkdir -p "$DATA"
command -v ledger >/dev/null || { echo "ledger is not installed" >&2; exit 1; }
have_hledger=1; command -v hledger >/dev/null || have_hledger=0

# Median "wall cpu rss" of RUNS runs of the command given as a string (stdin from $INPUT, if set).
# CPU is user + system of the subshell's children (the command, and time), to the millisecond
# from the shell's `times`; /usr/bin/time gives it to 10 ms only.
measure() {
  local cmd=$1 i
  for ((i = 0; i < RUNS; i++)); do
    (
      eval "/usr/bin/time -o \"$DATA/time\" -f '%e %M' $cmd" <"${INPUT:-/dev/null}" >/dev/null 2>&1 || true
      times >"$DATA/times" # not in a pipe, whose subshell would have no children
      printf '%s %s\n' "$(tail -n 1 "$DATA/time")" "$(tail -n 1 "$DATA/times")"
    )
  done | awk '
      function secs(t,  m, s) { m = t; sub(/m.*/, "", m); s = t; sub(/^[0-9]+m/, "", s); sub(/s$/, "", s); return m * 60 + s }
      { print $1, secs($3) + secs($4), $2 / 1024 }' | sort -n -k2 | awk -v n="$RUNS" 'NR == int((n + 1) / 2)'
}

row() { # question program-cmd ledger-cmd hledger-cmd
  local q=$1 p l h e pw pc pr lw lc lr hw hc hr ec
  read -r pw pc pr <<<"$(measure "$2")"
  read -r lw lc lr <<<"$(measure "$3")"
  if ((have_hledger)); then read -r hw hc hr <<<"$(measure "$4")"; else hw=-; hc=-; hr=-; fi
  read -r _ ec _ <<<"$(INPUT=$DATA/password measure "${2//$plain/$encrypted}")"
  # Net of the key; where the key is all the difference, the ratio is said as at most 1.
  local net
  net=$(awk -v e="$ec" -v k="$kdf" -v p="$pc" 'BEGIN { n = e - k; if (p <= 0 || n <= p) print "≤ 1"; else printf "%.1f", n / p }')
  printf '| %s | %s | %.2f s / %.0f MB | %.2f s / %.0f MB | %s | %.2f s | %s |\n' "$q" "$size" "$pc" "$pr" "$lc" "$lr" \
    "$( ((have_hledger)) && printf '%.2f s / %.0f MB' "$hc" "$hr" || echo -)" "$ec" "$net"
}

printf '%s\n' "$PASSWORD" >"$DATA/password"
# Deriving the key, measured once: a ten-entry household checked encrypted and plain.
[ -f "$DATA/tiny.vxl" ] || "$BIN/vexalor-gen" --entries 10 --seed 1 "$DATA/tiny.vxl" >/dev/null
[ -f "$DATA/tiny-enc.vxl" ] || "$BIN/vexalor-gen" --entries 10 --seed 1 --password "$PASSWORD" "$DATA/tiny-enc.vxl" >/dev/null
read -r _ tiny_plain _ <<<"$(measure "$BIN/vexalor check $DATA/tiny.vxl")"
read -r _ tiny_enc _ <<<"$(INPUT=$DATA/password measure "$BIN/vexalor check $DATA/tiny-enc.vxl")"
kdf=$(awk -v e="$tiny_enc" -v p="$tiny_plain" 'BEGIN { d = e - p; print (d > 0 ? d : 0) }')
echo "Deriving the key: $kdf s of CPU."
echo
echo "| question | entries | Vexalor CPU / RSS | ledger CPU / RSS | hledger CPU / RSS | Vexalor encrypted CPU | encrypted ÷ plain, net of the key |"
echo "|---|---:|---:|---:|---:|---:|---:|"
for size in "${SIZES[@]}"; do
  plain=$DATA/h$size.vxl
  encrypted=$DATA/h$size-enc.vxl
  journal=$DATA/h$size.journal
  [ -f "$plain" ] || "$BIN/vexalor-gen" --entries "$size" --seed 1 --end 2026-12-31 "$plain" >/dev/null
  [ -f "$encrypted" ] || "$BIN/vexalor-gen" --entries "$size" --seed 1 --end 2026-12-31 --password "$PASSWORD" "$encrypted" >/dev/null
  [ -f "$journal" ] || "$BIN/vexalor" export journal --output "$journal" "$plain"
  V="$BIN/vexalor"
  row "balances of every account" "$V report finances --format csv $plain" \
    "ledger -f $journal bal ^Активы" "hledger -f $journal bal ^Активы"
  row "expense by kind, 2026" "$V report expense-kinds --year 2026 --format csv $plain" \
    "ledger -f $journal bal ^Расходы -p 2026" "hledger -f $journal bal ^Расходы -p 2026"
  row "entries of one kind (Продукты)" "$V find --kind Продукты --format csv $plain" \
    "ledger -f $journal reg ^Расходы:Продукты" "hledger -f $journal reg ^Расходы:Продукты"
  row "the whole household checked" "$V check $plain" \
    "ledger -f $journal bal" "hledger -f $journal check"
done
