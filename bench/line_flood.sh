#!/usr/bin/env bash
# A caller who floods the line: 100 MB of keys no menu offers, then the hang-up (end of
# input). Times the door from start to its exit (5, carrier lost) next to the same flood
# drained by `cat`, and reports both peak memories by GNU time: the door's receive ring is
# bounded, so its memory must not grow with the flood.
# Usage: bench/line_flood.sh [path/to/zgame]   (default build/zgame; FLOOD_MB to change the size)
set -euo pipefail

binary=$(realpath "${1:-build/zgame}")
megabytes=${FLOOD_MB:-100}
[[ -x $binary ]] || { echo "no zgame binary at $binary" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "GNU time (/usr/bin/time) is needed for the peak memory" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zgame-flood-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A remote caller on COM1 with a bank account; weekly and monthly draw days.
cd "$work"
printf 'Bench BBS\r\nSysop\r\nOne\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nJOHN\r\nDOE\r\nSpringfield\r\n1\r\n20\r\n60\r\n' >DORINFO1.DEF
{ printf '\x03\x09\x05\x0f\x00\x1c'; head -c 112 /dev/zero; } >ZGAME.CFG
{ printf '\x08John Doe'; head -c 31 /dev/zero | tr '\0' 'Z'; printf '\x5a\x00\x00\x00\x84\x03\x00\x00'
  head -c 103 /dev/zero | tr '\0' 'Z'; } >DEPOSIT.DAT
: >TICKETS.DAT

flood() { head -c $((megabytes * 1024 * 1024)) /dev/zero | tr '\0' 'x'; }
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
peak_mib() { awk -F': *' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$1"; }

start=$(now)
flood | /usr/bin/time -v -o cat.usage cat >/dev/null
cat_seconds=$(elapsed "$start" "$(now)")

start=$(now)
status=0
flood | /usr/bin/time -v -o door.usage "$binary" >door.out 2>door.err || status=$?
door_seconds=$(elapsed "$start" "$(now)")
if ((status != 5)); then
  echo "zgame ended with $status, not 5 (carrier lost):" >&2
  cat door.err >&2
  exit 1
fi

printf 'flood:         %d MB of keys, then the hang-up\n' "$megabytes"
printf 'cat:           %s s, peak %s MiB\n' "$cat_seconds" "$(peak_mib cat.usage)"
printf 'zgame:         %s s, peak %s MiB (exit 5)\n' "$door_seconds" "$(peak_mib door.usage)"
printf 'ratio:         %s x cat in time, %s x cat in peak memory\n' \
  "$(awk -v d="$door_seconds" -v c="$cat_seconds" 'BEGIN { printf "%.1f", (c > 0 ? d / c : 0) }')" \
  "$(awk -v d="$(peak_mib door.usage)" -v c="$(peak_mib cat.usage)" 'BEGIN { printf "%.1f", (c > 0 ? d / c : 0) }')"
