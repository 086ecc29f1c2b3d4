#!/usr/bin/env bash
# Times the nightly draw run (`zgame /P`, report to a file) as a whole process over nodes of
# 1,000,000 and 4,000,000 tickets, each run paired with three references on the same input
# TICKETS.DAT: `cp` of it; the same copy made durable (`cp`, then `sync` of the copy, as the
# draw forces its new TICKETS.DAT to disk before the rename); and the least durable work a
# draw must do (bench/least_work.cpp: read the file in the door's block size, write as many
# bytes to a new file, fdatasync, rename it over TICKETS.DAT as the draw does, write a
# report as long as the draw's). The node is
# restored and flushed before every timed command, outside its timing, and the order of the
# commands rotates from pair to pair. Prints the medians of the pairs' ratios, the draw's
# peak memory by GNU time and, with INSTRUCTIONS=1, its instructions a ticket by callgrind.
# With BASELINE=path/to/an/earlier/zgame that build is timed in the same pairs.
# Usage: bench/draw_run.sh [path/to/zgame]   (default build/zgame; SIZES, RUNS override)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "${1:-build/zgame}")
baseline=${BASELINE:+$(realpath "$BASELINE")}
sizes=${SIZES:-1000000 4000000}
runs=${RUNS:-9}
[[ -x $binary ]] || { echo "no zgame binary at $binary" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "GNU time (/usr/bin/time) is needed for the peak memory" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zgame-draw-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$here/timing.sh"
make_tickets=$(bench_tool make_tickets)
least_work_tool=$(bench_tool least_work)

node=$work/node
pristine=$work/pristine
# The node as made, its files on disk and in the page cache, and no output of a run left.
restore() {
  rm -rf "$node"
  cp -r "$pristine" "$node"
  sync "$node"/* 2>/dev/null || true
}
draw() { (cd "$node" && exec "$1" /P >"$node/draw.log" 2>"$node/draw.err"); }
copy() { cp "$node/TICKETS.DAT" "$node/COPY.DAT"; }
durable_copy() { cp "$node/TICKETS.DAT" "$node/COPY.DAT" && sync "$node/COPY.DAT"; }
least_work() { "$least_work_tool" "$node/TICKETS.DAT" "$node/COPY.NEW" "$node/TICKETS.DAT" "$node/REPORT.TXT" "$report_bytes"; }

printf '%-10s %-22s %10s %10s %8s %12s %12s %10s\n' tickets run "wall s" "peak MiB" "x cp" "x durable cp" "x least work" "instr/tkt"
for tickets in $sizes; do
  rm -rf "$pristine" && mkdir -p "$pristine"
  (cd "$pristine" && "$make_tickets" "$tickets")
  # One run untimed: it warms the cache and gives the report's length.
  restore && draw "$binary"
  report_bytes=$(stat -c %s "$node/draw.log")

  declare -A wall=()
  commands=(current ${baseline:+baseline} cp durable least)
  for ((run = 0; run < runs; run++)); do
    for ((i = 0; i < ${#commands[@]}; i++)); do
      who=${commands[(i + run) % ${#commands[@]}]}
      restore
      case $who in
        current) wall[$who]+="$(seconds draw "$binary") " ;;
        baseline) wall[$who]+="$(seconds draw "$baseline") " ;;
        cp) wall[$who]+="$(seconds copy) " ;;
        durable) wall[$who]+="$(seconds durable_copy) " ;;
        least) wall[$who]+="$(seconds least_work) " ;;
      esac
    done
  done

  for who in current ${baseline:+baseline}; do
    program=$binary
    [[ $who == baseline ]] && program=$baseline
    read -ra drawn <<<"${wall[$who]}"
    read -ra copied <<<"${wall[cp]}"
    read -ra durable <<<"${wall[durable]}"
    read -ra floor <<<"${wall[least]}"
    ratio_cp=() ratio_durable=() ratio_least=()
    for ((run = 0; run < runs; run++)); do
      ratio_cp+=("$(divide "${drawn[run]}" "${copied[run]}")")
      ratio_durable+=("$(divide "${drawn[run]}" "${durable[run]}")")
      ratio_least+=("$(divide "${drawn[run]}" "${floor[run]}")")
    done
    restore
    (cd "$node" && /usr/bin/time -v -o "$work/usage.txt" "$program" /P >/dev/null 2>&1)
    peak=$(awk -F': *' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$work/usage.txt")
    per_ticket=-
    if [[ ${INSTRUCTIONS:-0} == 1 ]]; then
      restore
      (cd "$node" && valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$program" /P \
        >"$node/draw.log" 2>"$work/callgrind.txt")
      per_ticket=$(awk -v n="$tickets" '/Collected/ { printf "%.0f", $NF / n }' "$work/callgrind.txt")
    fi
    printf '%-10s %-22s %10s %10s %8s %12s %12s %10s\n' "$tickets" "zgame /P ($who)" "$(median ${wall[$who]})" "$peak" \
      "$(median "${ratio_cp[@]}")" "$(median "${ratio_durable[@]}")" "$(median "${ratio_least[@]}")" "$per_ticket"
  done
  printf '%-10s %-22s %10s\n' "$tickets" "cp" "$(median ${wall[cp]})"
  printf '%-10s %-22s %10s\n' "$tickets" "cp + sync (durable)" "$(median ${wall[durable]})"
  printf '%-10s %-22s %10s\n' "$tickets" "least durable work" "$(median ${wall[least]})"
  # How noisy the machine was: the spread of the least work's own runs.
  printf '%-10s %-22s %10s\n' "" "(least work min-max $(printf '%s\n' ${wall[least]} | sort -g | sed -n '1p;$p' | paste -sd-))" ""
  printf '%-10s %-22s %10s\n' "" "(report $report_bytes bytes, TICKETS.DAT $(stat -c %s "$pristine/TICKETS.DAT") bytes)" ""
  unset wall
done
