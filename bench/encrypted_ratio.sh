#!/usr/bin/env bash
# Every read-only subcommand of the command line on one generated household, plain and encrypted
# (the same entries; the encrypted copy made by vexalor-gen --password), run in turn RUNS times:
# CPU (user + system of the whole process, to the millisecond, from the shell's `times`) and peak
# resident memory (`/usr/bin/time`), the median of each, and encrypted ÷ plain CPU, also net of
# deriving the key (the median difference between the encrypted and the plain check of a
# ten-entry household). Prints a Markdown table.
#   bench/encrypted_ratio.sh [SIZE]      (default: 1000000; RUNS=5; BIN=build/bin)
# Households are kept in VEXALOR_BENCH_DATA (/tmp/vexalor-ledger), shared with against_ledger.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BIN:-$PWD/build/bin}
RUNS=${RUNS:-5}
DATA=${VEXALOR_BENCH_DATA:-/tmp/vexalor-ledger}
PASSWORD=bench
SIZE=${1:-1000000}
mkdir -p "$DATA"
printf '%s\n' "$PASSWORD" >"$DATA/password"

# One run of the command given as a string: "cpu-seconds resident-MB". The subshell's children
# are the command (and time, which costs a millisecond).
once() {
  local cmd=$1
  (
    eval "/usr/bin/time -o \"$DATA/rss\" -f %M $cmd" <"$DATA/password" >/dev/null 2>&1 || true
    times >"$DATA/times" # not in a pipe, whose subshell would have no children
    printf '%s %s\n' "$(tail -n 1 "$DATA/rss")" "$(tail -n 1 "$DATA/times")"
  ) | awk '
      function secs(t,  m, s) { m = t; sub(/m.*/, "", m); s = t; sub(/^[0-9]+m/, "", s); sub(/s$/, "", s); return m * 60 + s }
      { printf "%.3f %.1f\n", secs($2) + secs($3), $1 / 1024 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

plain=$DATA/h$SIZE.vxl
encrypted=$DATA/h$SIZE-enc.vxl
[ -f "$plain" ] || "$BIN/vexalor-gen" --entries "$SIZE" --seed 1 --end 2026-12-31 "$plain" >/dev/null
[ -f "$encrypted" ] || "$BIN/vexalor-gen" --entries "$SIZE" --seed 1 --end 2026-12-31 --password "$PASSWORD" "$encrypted" >/dev/null
[ -f "$DATA/tiny.vxl" ] || "$BIN/vexalor-gen" --entries 10 --seed 1 "$DATA/tiny.vxl" >/dev/null
[ -f "$DATA/tiny-enc.vxl" ] || "$BIN/vexalor-gen" --entries 10 --seed 1 --password "$PASSWORD" "$DATA/tiny-enc.vxl" >/dev/null

V="$BIN/vexalor"
OUT=$DATA/out
# Label and command; FILE stands for the household.
COMMANDS=(
  "report finances|$V report finances --format csv FILE"
  "report expense-kinds, 2026|$V report expense-kinds --year 2026 --format csv FILE"
  "find, a common text (ПРОД)|$V find --text ПРОД --format csv FILE"
  "find, a rare text (у брата 100)|$V find --text 'у брата 100' --format csv FILE"
  "find, one kind (Продукты)|$V find --kind Продукты --format csv FILE"
  "check|$V check FILE"
  "export journal|$V export journal --output $OUT.journal FILE"
  "export qif|$V export qif --output $OUT.qif FILE"
  "export csv|$V export csv --output $OUT.csv FILE"
  "export register Кошелек, csv|$V export --format csv --output $OUT-register.csv FILE register Кошелек"
)

# Deriving the key: the tiny household checked, encrypted less plain, run by run.
kdf=$(for ((i = 0; i < RUNS + 2; i++)); do
  read -r p _ <<<"$(once "$V check $DATA/tiny.vxl")"
  read -r e _ <<<"$(once "$V check $DATA/tiny-enc.vxl")"
  awk -v e="$e" -v p="$p" 'BEGIN { print e - p }'
done | median)

declare -A cpu rss
for ((i = 0; i < RUNS; i++)); do
  for spec in "${COMMANDS[@]}"; do
    label=${spec%%|*}
    cmd=${spec#*|}
    read -r c r <<<"$(once "${cmd//FILE/$plain}")"
    cpu[$label,p]+="$c "; rss[$label,p]+="$r "
    read -r c r <<<"$(once "${cmd//FILE/$encrypted}")"
    cpu[$label,e]+="$c "; rss[$label,e]+="$r "
  done
done

echo "$SIZE entries, medians of $RUNS runs; deriving the key: $kdf s of CPU."
echo
echo "| command | plain CPU / RSS | encrypted CPU / RSS | encrypted ÷ plain | net of the key |"
echo "|---|---:|---:|---:|---:|"
for spec in "${COMMANDS[@]}"; do
  label=${spec%%|*}
  pc=$(tr ' ' '\n' <<<"${cpu[$label,p]}" | grep . | median)
  pr=$(tr ' ' '\n' <<<"${rss[$label,p]}" | grep . | median)
  ec=$(tr ' ' '\n' <<<"${cpu[$label,e]}" | grep . | median)
  er=$(tr ' ' '\n' <<<"${rss[$label,e]}" | grep . | median)
  awk -v l="$label" -v pc="$pc" -v pr="$pr" -v ec="$ec" -v er="$er" -v k="$kdf" 'BEGIN {
    printf "| %s | %.2f s / %.0f MB | %.2f s / %.0f MB | %.2f | %.2f |\n", l, pc, pr, ec, er, ec / pc, (ec - k) / pc }'
done
