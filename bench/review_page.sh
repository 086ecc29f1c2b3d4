#!/usr/bin/env bash
# A caller's session on the standard streams (COM1 drop file, keys on stdin), timed as a
# whole process:
# 1. The ticket review's first page with 1,000,000 and 4,000,000 tickets of others before
#    the caller's 30: the session "r" (first page, "More?" answered "n", then "q") next
#    to the same session on a file of the caller's tickets only, in pairs. The difference is
#    what the big file costs the first page.
# 2. The CPU time from key to write of the review page and the main menu: sessions of 500
#    rounds of "r" and "n" (a review page, then the menu again) against a session of none.
# Usage: bench/review_page.sh [path/to/zgame]   (default build/zgame, zgame-bank beside it;
# SIZES, RUNS override)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
binary=$(realpath "${1:-build/zgame}")
sizes=${SIZES:-1000000 4000000}
runs=${RUNS:-5}
rounds=500
[[ -x $binary && -x $(dirname "$binary")/zgame-bank ]] || { echo "no zgame and zgame-bank at $binary" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "GNU time (/usr/bin/time) is needed for the CPU times" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zgame-review-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$here/timing.sh"
make_tickets=$(bench_tool make_tickets)

# A node whose caller is "Demo Caller", on a line rather than the local console.
node=$work/node
bash "$root/scripts/make-demo-node.sh" "$node" "$(dirname "$binary")" >/dev/null
sed -i 's/^COM0\r$/COM1\r/' "$node/DORINFO1.DEF"
caller="Demo Caller"

# A caller who types `keys` and then "q", and stays on the line until the door has ended: a
# hang-up would end the session at once, whatever keys are still on their way.
on_line() {
  local keys=$1 pid line
  shift
  rm -f "$work/keys"
  mkfifo "$work/keys"
  (cd "$node" && exec "$@" <"$work/keys") &
  pid=$!
  exec {line}>"$work/keys"
  printf '%sq' "$keys" >&"$line"
  wait "$pid" || true
  exec {line}>&-
}
session() { on_line "$1" "$binary" >"$work/session.out" 2>&1; }
tickets() { (cd "$node" && "$make_tickets" "$1" "$caller" 30 >/dev/null); }
first_page_shown() {
  grep -q 'More? \[Y,n\]' "$work/session.out" || { echo "the review showed no first page" >&2; exit 1; }
}

printf '%-10s %-34s %10s %14s\n' tickets run "wall s" "vs own only"
for others in $sizes; do
  declare -a big=() own=()
  for ((run = 0; run <= runs; run++)); do  # run 0 warms the cache, untimed
    tickets "$others"
    t_big=$(seconds session rn)
    first_page_shown
    tickets 0
    t_own=$(seconds session rn)
    first_page_shown
    if ((run > 0)); then big+=("$t_big") own+=("$t_own"); fi
  done
  differences=() ratios=()
  for ((i = 0; i < runs; i++)); do
    differences+=("$(awk -v a="${big[i]}" -v b="${own[i]}" 'BEGIN { printf "%.6f", a - b }')")
    ratios+=("$(divide "${big[i]}" "${own[i]}")")
  done
  printf '%-10s %-34s %10s %14s\n' "$others" "review, caller's 30 tickets last" "$(median "${big[@]}")" \
    "$(median "${ratios[@]}")"
  printf '%-10s %-34s %10s\n' 0 "review, caller's 30 tickets only" "$(median "${own[@]}")"
  printf '%-10s %-34s %10s ms\n' "$others" "first page: cost of the file" \
    "$(awk -v s="$(median "${differences[@]}")" 'BEGIN { printf "%.1f", s * 1000 }')"
  unset big own
done

# CPU seconds (user + system) of one session, by GNU time.
cpu() {
  on_line "$1" /usr/bin/time -f '%U %S' -o "$work/cpu.txt" "$binary" >/dev/null 2>&1
  # The last line: a session that ends with an exit status other than 0 puts it first.
  awk 'END { printf "%.3f", $1 + $2 }' "$work/cpu.txt"
}
tickets 0
keys=$(for ((i = 0; i < rounds; i++)); do printf 'rn'; done)
per_screen=()
for ((run = 1; run <= runs; run++)); do
  many=$(cpu "$keys")
  none=$(cpu "")
  per_screen+=("$(awk -v a="$many" -v b="$none" -v n=$((2 * rounds)) 'BEGIN { printf "%.6f", (a - b) / n }')")
done
printf '%-10s %-34s %10s ms CPU\n' "" "key to write, review page or menu" \
  "$(awk -v s="$(median "${per_screen[@]}")" 'BEGIN { printf "%.3f", s * 1000 }')"
