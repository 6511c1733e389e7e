#!/usr/bin/env bash
# One household on two computers whose folders are kept by two Syncthing instances on the loopback
# address: shared on A, joined on B once the starting copy has arrived, then rounds of imports on
# both sides synced while Syncthing is still carrying the other's files. The program must take
# Syncthing's temporary names (.syncthing.*.tmp) and conflict copies (*.sync-conflict-*) for what
# they are: not change files. Exit 77 (skipped) only when Syncthing cannot start at all.
set -euo pipefail
bin_dir="$1"
vexalor="$bin_dir/vexalor"
gen="$bin_dir/vexalor-gen"

skip() { echo "SKIPPED: $*"; exit 77; }
command -v syncthing >/dev/null || skip "syncthing is not installed"
command -v curl >/dev/null || skip "curl is not installed"
[ -x "$vexalor" ] && [ -x "$gen" ] || { echo "FAILED: $vexalor or $gen not built" >&2; exit 1; }

work="$(mktemp -d)"
declare -A pid=() inner=() gui=() listen=() key=() id=()
# Syncthing runs as a monitor and the syncing process it starts in a group of its own; a TERM to
# the monitor stops both, a KILL then reaches each by its number.
children_of() { awk -v p="$1" '$4 == p { print $1 }' /proc/[0-9]*/stat 2>/dev/null || true; }
alive() { local p; for p in "$@"; do kill -0 "$p" 2>/dev/null && return 0; done; return 1; }
stop_instance() {
  local p="${pid[$1]:-}" kids
  [ -n "$p" ] || return 0
  kids="${inner[$1]:-} $(children_of "$p")"
  kill -TERM "$p" 2>/dev/null || true
  for _ in $(seq 50); do alive "$p" $kids || break; sleep 0.1; done
  kill -KILL "$p" $kids 2>/dev/null || true
  wait "$p" 2>/dev/null || true
  alive "$p" $kids && echo "WARNING: syncthing $1 ($p $kids) did not stop" >&2
  stopped+=" $p $kids"
  pid[$1]=""
  inner[$1]=""
}
stopped=""
cleanup() {
  stop_instance a
  stop_instance b
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
fail() {
  echo "FAILED: $*" >&2
  for c in a b; do
    [ -f "$work/$c.log" ] && { echo "--- syncthing $c (last lines)" >&2; tail -n 15 "$work/$c.log" >&2; }
  done
  for c in a b; do
    [ -d "$work/folder-$c" ] && { echo "--- folder of $c" >&2; (cd "$work/folder-$c" && find . | sort) >&2; }
  done
  for f in "${A:-}" "${B:-}"; do
    [ -n "$f" ] && [ -e "$f" ] && { echo "--- $(basename "$f")" >&2; "$vexalor" sync --status "$f" >&2 || true; }
  done
  exit 1
}

# Nothing of this test in the user's own folders, and no proxy between the two instances.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_STATE_HOME="$work/home/.local/state"
export STNOUPGRADE=1 STNORESTART=1 STNODEFAULTFOLDER=1 QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
unset http_proxy https_proxy all_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY no_proxy NO_PROXY
mkdir -p "$HOME"

api() { # api INSTANCE METHOD PATH
  curl -fsS --noproxy '*' --max-time 5 -X "$2" -H "X-API-Key: ${key[$1]}" "http://127.0.0.1:${gui[$1]}$3"
}

# A port nothing listens on; the instance's start tells if it was taken meanwhile.
free_port() {
  local p
  while true; do
    p=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
    [[ " ${gui[*]} ${listen[*]} " == *" $p "* ]] && continue
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
}

# Each computer: its own Syncthing home and the folder it keeps, which also holds the computer's
# household outside the shared folder.
for c in a b; do
  mkdir -p "$work/home-$c" "$work/folder-$c/.stfolder" "$work/computer-$c"
  syncthing generate --home="$work/home-$c" --no-default-folder --skip-port-probing >"$work/generate-$c.log" 2>&1 \
    || skip "syncthing generate failed: $(tail -n 3 "$work/generate-$c.log")"
  id[$c]="$(syncthing serve --home="$work/home-$c" --device-id 2>/dev/null)" || skip "syncthing has no device ID"
  key[$c]="vexalor-$c-$RANDOM$RANDOM$RANDOM"
done
config_version="$(sed -n 's/^<configuration version="\([0-9]*\)".*/\1/p' "$work/home-a/config.xml")"
[ -n "$config_version" ] || skip "syncthing generate wrote no configuration"

write_config() { # write_config INSTANCE OTHER
  local c="$1" o="$2"
  cat >"$work/home-$c/config.xml" <<EOF
<configuration version="$config_version">
    <folder id="vexalor-walk" label="vexalor-walk" path="$work/folder-$c" type="sendreceive" rescanIntervalS="5" fsWatcherEnabled="true" fsWatcherDelayS="1" ignorePerms="false" autoNormalize="true">
        <device id="${id[$c]}"></device>
        <device id="${id[$o]}"></device>
        <order>random</order>
        <maxConflicts>10</maxConflicts>
        <markerName>.stfolder</markerName>
    </folder>
    <device id="${id[$c]}" name="computer-$c" compression="metadata" introducer="false">
        <address>dynamic</address>
    </device>
    <device id="${id[$o]}" name="computer-$o" compression="metadata" introducer="false">
        <address>tcp://127.0.0.1:${listen[$o]}</address>
        <autoAcceptFolders>false</autoAcceptFolders>
    </device>
    <gui enabled="true" tls="false" debugging="false">
        <address>127.0.0.1:${gui[$c]}</address>
        <apikey>${key[$c]}</apikey>
    </gui>
    <options>
        <listenAddress>tcp://127.0.0.1:${listen[$c]}</listenAddress>
        <globalAnnounceEnabled>false</globalAnnounceEnabled>
        <localAnnounceEnabled>false</localAnnounceEnabled>
        <relaysEnabled>false</relaysEnabled>
        <natEnabled>false</natEnabled>
        <urAccepted>-1</urAccepted>
        <urSeen>3</urSeen>
        <crashReportingEnabled>false</crashReportingEnabled>
        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
        <startBrowser>false</startBrowser>
        <reconnectionIntervalS>1</reconnectionIntervalS>
        <announceLANAddresses>false</announceLANAddresses>
        <stunKeepaliveStartS>0</stunKeepaliveStartS>
        <stunServer></stunServer>
        <setLowPriority>false</setLowPriority>
        <progressUpdateIntervalS>1</progressUpdateIntervalS>
    </options>
</configuration>
EOF
}

start_instance() {
  syncthing serve --home="$work/home-$1" --no-browser --no-restart --no-upgrade --logflags=0 >"$work/$1.log" 2>&1 &
  pid[$1]=$!
}
ready() {
  for _ in $(seq 150); do
    kill -0 "${pid[$1]}" 2>/dev/null || return 1
    if api "$1" GET /rest/system/ping 2>/dev/null | grep -q pong; then
      inner[$1]="$(children_of "${pid[$1]}")"
      return 0
    fi
    sleep 0.2
  done
  return 1
}

# Random free ports; a port taken between the probe and the start gets the pair another try.
started=""
for attempt in 1 2 3; do
  gui=() listen=()
  for c in a b; do gui[$c]="$(free_port)"; listen[$c]="$(free_port)"; done
  write_config a b
  write_config b a
  start_instance a
  start_instance b
  if ready a && ready b; then started=1; break; fi
  stop_instance a
  stop_instance b
done
[ -n "$started" ] || skip "syncthing does not start: $(tail -n 5 "$work/a.log" "$work/b.log" 2>/dev/null)"

# No other network: every TCP and UDP socket of both instances is on 127.0.0.1 at both ends (a
# listening one with no far end), no discovery broadcast, no relay, no NAT mapping.
only_loopback() { # only_loopback PID...: prints the sockets found, fails on one off the loopback
  local inodes="" p
  for p in "$@"; do
    inodes+=" $(ls -l "/proc/$p/fd" 2>/dev/null | sed -n 's/.*socket:\[\([0-9]*\)\]$/\1/p' | tr '\n' ' ')"
  done
  awk -v inodes=" $inodes " '
    function loopback(a) { return a == "0100007F" || a == "0000000000000000FFFF00000100007F" }
    function nowhere(a) { return a ~ /^0+$/ }
    FNR == 1 { next }
    index(inodes, " " $10 " ") {
      split($2, l, ":"); split($3, r, ":")
      print FILENAME ": " $2 " -> " $3
      if (!loopback(l[1]) || !(loopback(r[1]) || nowhere(r[1]))) { print "  off the loopback address"; bad = 1 }
    }
    END { exit bad }' /proc/net/tcp /proc/net/tcp6 /proc/net/udp /proc/net/udp6
}
check_network() {
  local c out
  for c in a b; do
    out="$(only_loopback "${pid[$c]}" ${inner[$c]})" || fail "syncthing $c has sockets off the loopback address: $out"
    # At least its listening socket and its GUI's, or the check saw the wrong processes.
    (($(grep -c '^/proc/net/tcp' <<<"$out") >= 2)) || fail "no sockets of syncthing $c found: $out"
  done
}

connected() { api a GET /rest/system/connections | tr -d ' \n' | grep -q "\"${id[b]}\":{[^}]*\"connected\":true"; }
for _ in $(seq 150); do connected && break; sleep 0.2; done
connected || fail "the two instances do not connect"
for c in a b; do
  ! grep -E 'discovery mechanism|Relay listener|QUIC listener|UPnP|NAT-PMP' "$work/$c.log" \
    || fail "syncthing $c is set to reach beyond the loopback address"
done
check_network

scan() { for c in a b; do api "$c" POST "/rest/db/scan?folder=vexalor-walk" >/dev/null 2>&1 || true; done; }
deadline=$((SECONDS + 100))
waiting_for() { # waiting_for WHAT COMMAND...: polls, nudging Syncthing to scan, until the command holds
  local what="$1"; shift
  local n=0
  until "$@"; do
    ((SECONDS < deadline)) || fail "timed out waiting for $what"
    ((++n % 10)) || scan
    sleep 0.1
  done
}

vx() { "$vexalor" "$@" 2>"$work/vx.err" || fail "vexalor $*: $(cat "$work/vx.err")"; }
field() { # field FILE LABEL: a number from sync --status
  sed -n "s/^$2: //p" <<<"$("$vexalor" sync --status "$1")"
}

cash() { "$vexalor" report finances --format csv "$1" | sed -n 's/^Кошелек;\([0-9.-]*\);.*/\1/p'; }

# Computer A's household: large enough that the starting copy takes Syncthing a moment.
A="$work/computer-a/дом.vxl"
B="$work/computer-b/ноутбук.vxl"
"$gen" --entries 60000 --seed 37 "$A" >/dev/null
start_cash="$(cash "$A")"
[ -n "$start_cash" ] || fail "no balance of Кошелек in A's household"
vx share "$A" "$work/folder-a" >/dev/null

# B's folder while the starting copy arrives under Syncthing's temporary name: a join then is
# refused in Russian and leaves nothing behind (or, when the copy landed meanwhile, joins).
copy_arrived() { ls "$work/folder-b/start/" 2>/dev/null | grep -Eq '^[0-9]+-[0-9]+\.vxl$'; }
saw_temporary=""
try_early_join() {
  [ -e "$B" ] && return 0
  if ls -a "$work/folder-b/start/" 2>/dev/null | grep -q '^\.syncthing\..*\.tmp$' && ! copy_arrived; then
    saw_temporary=1
    if "$vexalor" join "$work/folder-b" "$B" >/dev/null 2>"$work/vx.err"; then
      copy_arrived || fail "joined from a starting copy still being transferred"
      return 0
    fi
    grep -q 'нет общей базы' "$work/vx.err" || fail "join during the transfer: $(cat "$work/vx.err")"
    [ -z "$(ls -A "$work/computer-b")" ] || fail "a refused join left $(ls -A "$work/computer-b")"
  fi
  copy_arrived
}
waiting_for "the starting copy in B's folder" try_early_join
# The copy's account of what it holds may still be on its way; join does not need it.
[ -e "$B" ] || vx join "$work/folder-b" "$B" >/dev/null
[ "$(field "$B" "Не докачаны")" = 0 ] || fail "B counts files not whole right after joining"

# Statements: two rows on each side each round, none alike, so both computers' changes cross.
# Amount in kopecks: round, row and side apart.
amount() { local side=22; [ "$3" = a ] && side=11; echo $(((100 * $1 + 10 * $2) * 100 + side)); }
spent=0 # kopecks imported on both sides
import_round() { # import_round ROUND SIDE FILE
  local ofx="$work/$2-$1.ofx" row k
  {
    printf '<OFX><BANKACCTFROM><ACCTID>40817810000000000%s</BANKACCTFROM><BANKTRANLIST>\n' "$2"
    for row in 1 2; do
      k="$(amount "$1" "$row" "$2")"
      spent=$((spent + k))
      printf '<STMTTRN><DTPOSTED>%s<TRNAMT>-%d.%02d<FITID>%s-%d-%d<NAME>Покупка %s%d-%d</STMTTRN>\n' \
        "$(date -d "-$((2 * $1 + row)) days" +%Y%m%d)" $((k / 100)) $((k % 100)) "$2" "$1" "$row" "$2" "$1" "$row"
    done
    printf '</BANKTRANLIST></OFX>\n'
  } >"$ofx"
  vx import --account "Кошелек" --allow-unfiled "$ofx" "$3" >/dev/null
}

# Syncthing's own names beside the program's files: a transfer in progress and conflict copies,
# made from whole files so that only their names tell them apart.
plant_sync_tool_files() {
  local fb="$work/folder-b" dev="$a_device" whole
  whole="$fb/$dev/000000000001.vxc"
  [ -s "$whole" ] || fail "A's first change file not in B's folder"
  head -c $(($(stat -c %s "$whole") / 2)) "$whole" >"$fb/$dev/.syncthing.000000000009.vxc.tmp"
  cp "$whole" "$fb/$dev/000000000009.sync-conflict-20261130-101500-7Q2WXYZ.vxc"
  cp "$whole" "$fb/$dev/000000000001.sync-conflict-20261130-101501-7Q2WXYZ.vxc"
  cp "$fb/$dev/seen" "$fb/$dev/seen.sync-conflict-20261130-101502-7Q2WXYZ"
  local copy
  copy="$(ls "$fb/start" | grep -E '^[0-9]+-[0-9]+\.vxl$' | head -n 1)"
  cp "$fb/start/$copy" "$fb/start/${copy%.vxl}.sync-conflict-20261130-101503-7Q2WXYZ.vxl"
  head -c 4096 "$fb/start/$copy" >"$fb/start/.syncthing.${copy}.tmp"
}

b_device="$(field "$B" "Номер компьютера")"
arrived_from() { # arrived_from FOLDER DEVICE SEQ: that change file is in the folder as its writer wrote it
  local name="$2/$(printf '%012d' "$3").vxc" writer="$work/folder-a"
  [ "$1" = "$writer" ] && writer="$work/folder-b"
  [ -f "$1/$name" ] && cmp -s "$1/$name" "$writer/$name"
}
connected_state() { # connected_state yes|no
  if [ "$1" = yes ]; then connected; else ! connected; fi
}
genuine_conflict() { # a conflict copy of A's third change file made by Syncthing itself, named by a short ID
  ls "$work/folder-$1/$a_device" | grep -Eq "^000000000003\.sync-conflict-[0-9]{8}-[0-9]{6}-(${id[a]:0:7}|${id[b]:0:7})\.vxc\$"
}
rounds=4
for round in $(seq 1 "$rounds"); do
  if ((round == 3)); then
    # The two computers apart for a round, and meanwhile a file under the name of A's next change
    # in B's folder (a whole change file of A's, as a restored backup would put it there): when
    # they meet again Syncthing finds that name made on both sides, keeps A's later one and B's
    # as a conflict copy, whole and under a change file's number.
    api a POST "/rest/system/pause?device=${id[b]}" >/dev/null || fail "pausing B on A"
    waiting_for "the two instances to part" connected_state no
    cp "$work/folder-b/$a_device/000000000001.vxc" "$work/folder-b/$a_device/000000000003.vxc"
    api b POST "/rest/db/scan?folder=vexalor-walk" >/dev/null || true
    sleep 1.1 # A's change the later one, whatever the clock's grain
  fi
  import_round "$round" a "$A"
  import_round "$round" b "$B"
  # Each side syncs at once, while the other's change of this round is still on its way.
  vx sync "$A" >/dev/null
  vx sync "$B" >/dev/null
  if ((round == 1)); then
    a_device="$(field "$A" "Номер компьютера")"
    waiting_for "A's first change in B's folder" arrived_from "$work/folder-b" "$a_device" 1
    waiting_for "A's account of what it took in, in B's folder" test -f "$work/folder-b/$a_device/seen"
    plant_sync_tool_files
  fi
  if ((round == 3)); then
    api a POST "/rest/db/scan?folder=vexalor-walk" >/dev/null || true
    api a POST "/rest/system/resume?device=${id[b]}" >/dev/null || fail "resuming B on A"
    waiting_for "the two instances to meet again" connected_state yes
    waiting_for "Syncthing's conflict copy of A's third change in A's folder" genuine_conflict a
  fi
  # Half-way: sync as soon as the other's change of this round is there, the rest still travelling.
  waiting_for "B's change $round in A's folder" arrived_from "$work/folder-a" "$b_device" "$round"
  vx sync "$A" >/dev/null
  waiting_for "A's change $round in B's folder" arrived_from "$work/folder-b" "$a_device" "$round"
  vx sync "$B" >/dev/null
done

# To the end: both sync until neither has anything pending and both hold the imports of both
# computers, each once.
expected="$(awk -v s="$start_cash" -v k="$spent" 'BEGIN { printf "%.2f", s - k / 100 }')"
settled() {
  vx sync "$A" >/dev/null
  vx sync "$B" >/dev/null
  local f label
  for f in "$A" "$B"; do
    for label in "Не переданы" "Ожидают приема" "Не докачаны"; do
      [ "$(field "$f" "$label")" = 0 ] || return 1
    done
    [ "$(cash "$f")" = "$expected" ] || return 1
  done
}
waiting_for "both computers to settle (Кошелек $expected)" settled
check_network

# The same balances on both by the report, the file checked, nothing taken for a conflict.
[ "$("$vexalor" report finances --format csv "$A")" = "$("$vexalor" report finances --format csv "$B")" ] \
  || fail "the two households' finances differ"
for f in "$A" "$B"; do
  vx check "$f" >/dev/null
  [ "$(field "$f" "Конфликты синхронизации")" = 0 ] \
    || fail "conflicts in $(basename "$f") though no row was changed on both sides"
done

# Settled, a sync writes nothing to the folder: every file rewritten is a new version Syncthing
# carries to every computer (a cron job's sync every minute would keep them busy).
own_files() { # own_files FOLDER DEVICE: the program's files of that computer, with size, time and inode
  find "$1/$2" "$1/start" -maxdepth 1 -type f -regextype posix-extended \
    -regex ".*/([0-9]{12}\.vxc|seen|[0-9]+-$2\.(vxl|seen))" -printf '%p %s %T@ %i\n' | sort
}
before="$(own_files "$work/folder-a" "$a_device"; own_files "$work/folder-b" "$b_device")"
[[ "$before" == *"/$a_device/seen "* && "$before" == *"/$b_device/seen "* ]] || fail "no seen files in: $before"
sleep 0.05 # a rewrite would show in the time's fraction as well as in the inode
vx sync "$A" >/dev/null
vx sync "$B" >/dev/null
after="$(own_files "$work/folder-a" "$a_device"; own_files "$work/folder-b" "$b_device")"
[ "$before" = "$after" ] || fail "a sync with nothing to do rewrote files in the folder:
$(diff <(echo "$before") <(echo "$after") || true)"

# Each folder holds the program's files and Syncthing's, nothing else (no temporary file of the
# program left behind to travel); Syncthing carried the conflict copies to A, never its temporary
# names, and the program took neither for a change.
for c in a b; do
  stray="$(cd "$work/folder-$c" && find . -mindepth 1 ! -type d | sed 's|^\./||' \
    | grep -vE '^[0-9]+/([0-9]{12}\.vxc|seen)$|^start/[0-9]+-[0-9]+\.(vxl|seen)$' \
    | grep -vE '(^|/)\.syncthing\.[^/]*\.tmp$|\.sync-conflict-[0-9]{8}-[0-9]{6}-[A-Z0-9]{7}' || true)"
  [ -z "$stray" ] || fail "unexpected files in $c's folder: $stray"
done
ls "$work/folder-a/$a_device" | grep -q '^000000000009\.sync-conflict-' || fail "Syncthing did not carry the conflict copies to A"
! ls -a "$work/folder-a/$a_device" | grep -q '^\.syncthing\.' || fail "Syncthing carried its temporary name to A"

stop_instance a
stop_instance b
! alive $stopped || fail "syncthing still running after being stopped: $stopped"
echo "syncthing: ok (${rounds} rounds, temporary name of the starting copy $([ -n "$saw_temporary" ] && echo seen || echo not caught), $((SECONDS))s)"
