#!/usr/bin/env bash
# Times the nightly draw run (`zgame /P`, report to a file) over 1,000,000 and 4,000,000
# tickets as whole processes, each run paired with three references on the same files: `cp`
# of TICKETS.DAT; the same copy made durable (`sync` of the copy before the command ends,
# as the draw forces its new TICKETS.DAT to disk before the rename); and the least work a
# draw must do (dd reads and writes the ticket file, cat writes a report as long as the
# draw's). Prints the median of the pairs' ratios and
# the draw's peak memory by GNU time. With BASELINE=path/to/an/earlier/zgame that build is
# timed in the same pairs, for the figures before a change.
# Usage: bench/draw_run.sh [path/to/zgame]   (default build/zgame; SIZES, RUNS override)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "${1:-build/zgame}")
baseline=${BASELINE:+$(realpath "$BASELINE")}
sizes=${SIZES:-1000000 4000000}
runs=${RUNS:-5}
[[ -x $binary ]] || { echo "no zgame binary at $binary" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "GNU time (/usr/bin/time) is needed for the peak memory" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zgame-draw-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$here/timing.sh"
make_tickets=$(bench_tool make_tickets)

node=$work/node
pristine=$work/pristine
restore() {
  rm -rf "$node"
  cp -r "$pristine" "$node"
}
draw() { (cd "$node" && exec "$1" /P >"$node/draw.log" 2>"$node/draw.err"); }
copy() { cp "$node/TICKETS.DAT" "$node/COPY.DAT"; }
durable_copy() {
  cp "$node/TICKETS.DAT" "$node/COPY.DAT" && sync "$node/COPY.DAT"
}
least_work() {
  dd if="$node/TICKETS.DAT" of="$node/COPY.DAT" bs=1M status=none
  cat "$work/report.txt" >"$node/REPORT.TXT"
}

printf '%-10s %-22s %10s %10s %8s %12s %12s\n' tickets run "wall s" "peak MiB" "x cp" "x durable cp" "x least work"
for tickets in $sizes; do
  rm -rf "$pristine" && mkdir -p "$pristine"
  (cd "$pristine" && "$make_tickets" "$tickets")
  # One run untimed: it warms the cache and gives the report the reference writes.
  restore && draw "$binary" && cp "$node/draw.log" "$work/report.txt"

  declare -A ratio_cp=() ratio_durable=() ratio_least=() wall=()
  for ((run = 1; run <= runs; run++)); do
    for who in current ${baseline:+baseline}; do
      program=$binary
      [[ $who == baseline ]] && program=$baseline
      restore
      drawn=$(seconds draw "$program")
      copied=$(seconds copy)
      durable=$(seconds durable_copy)
      floor=$(seconds least_work)
      wall[$who]+="$drawn "
      ratio_cp[$who]+="$(divide "$drawn" "$copied") "
      ratio_durable[$who]+="$(divide "$drawn" "$durable") "
      ratio_least[$who]+="$(divide "$drawn" "$floor") "
    done
    wall[cp]+="$copied "
    wall[durable]+="$durable "
    wall[least]+="$floor "
  done

  for who in current ${baseline:+baseline}; do
    program=$binary
    [[ $who == baseline ]] && program=$baseline
    restore
    (cd "$node" && /usr/bin/time -v -o "$work/usage.txt" "$program" /P >/dev/null 2>&1)
    peak=$(awk -F': *' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$work/usage.txt")
    printf '%-10s %-22s %10s %10s %8s %12s %12s\n' "$tickets" "zgame /P ($who)" "$(median ${wall[$who]})" "$peak" \
      "$(median ${ratio_cp[$who]})" "$(median ${ratio_durable[$who]})" "$(median ${ratio_least[$who]})"
  done
  printf '%-10s %-22s %10s\n' "$tickets" "cp" "$(median ${wall[cp]})"
  printf '%-10s %-22s %10s\n' "$tickets" "cp + sync (durable)" "$(median ${wall[durable]})"
  printf '%-10s %-22s %10s\n' "$tickets" "dd + cat (least work)" "$(median ${wall[least]})"
  printf '%-10s %-22s %10s\n' "" "(report $(stat -c %s "$work/report.txt") bytes, TICKETS.DAT $(stat -c %s "$pristine/TICKETS.DAT") bytes)" ""
  unset ratio_cp ratio_durable ratio_least wall
done
