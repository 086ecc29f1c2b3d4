#!/usr/bin/env bash
# Times a nightly draw run (`zgame /P`) over a million tickets, next to a plain `cp` of the
# same TICKETS.DAT, and reports the run's peak memory.
# Usage: bench/draw_run.sh [path/to/zgame]   (default build/zgame)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "${1:-build/zgame}")
tickets=${TICKETS:-1000000}
[[ -x $binary ]] || { echo "no zgame binary at $binary" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zgame-draw-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The node's files come from bench/make_tickets (built next to the binary when the bench
# targets are configured, else compiled here).
make_tickets=$(dirname "$binary")/bench/make_tickets
if [[ ! -x $make_tickets ]]; then
  make_tickets=$work/make_tickets
  c++ -O2 -std=c++20 -o "$make_tickets" "$here/make_tickets.cpp"
fi
(cd "$work" && "$make_tickets" "$tickets")
size=$(stat -c %s "$work/TICKETS.DAT")

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

start=$(now)
cp "$work/TICKETS.DAT" "$work/COPY.DAT"
copy_seconds=$(elapsed "$start" "$(now)")
rm -f "$work/COPY.DAT"

if [[ -x /usr/bin/time ]]; then
  measure=(/usr/bin/time -v -o "$work/usage.txt")
else
  peak_memory=$(dirname "$binary")/bench/peak_memory
  if [[ ! -x $peak_memory ]]; then
    peak_memory=$work/peak_memory
    c++ -O2 -std=c++20 -o "$peak_memory" "$here/peak_memory.cpp"
  fi
  measure=("$peak_memory")
fi

start=$(now)
status=0
(cd "$work" && "${measure[@]}" "$binary" /P >"$work/draw.log" 2>"$work/draw.err") || status=$?
draw_seconds=$(elapsed "$start" "$(now)")
if [[ ! -x /usr/bin/time ]]; then cp "$work/draw.err" "$work/usage.txt"; fi
if ((status != 0)); then
  echo "zgame /P failed with exit code $status:" >&2
  cat "$work/draw.err" >&2
  exit 1
fi

peak_kib=$(awk -F': *' '/Maximum resident set size/ { print $2 }' "$work/usage.txt")
log_lines=$(wc -l <"$work/draw.log")

printf 'tickets:       %d (%d bytes)\n' "$tickets" "$size"
printf 'cp:            %s s\n' "$copy_seconds"
printf 'zgame /P:      %s s  (%d log lines, %d tickets kept)\n' "$draw_seconds" "$log_lines" \
  $(($(stat -c %s "$work/TICKETS.DAT") / 57))
printf 'ratio:         %s x cp\n' "$(awk -v d="$draw_seconds" -v c="$copy_seconds" 'BEGIN { printf "%.1f", (c > 0 ? d / c : 0) }')"
printf 'peak memory:   %.1f MiB (target below 16 MiB)\n' "$(awk -v k="$peak_kib" 'BEGIN { print k / 1024 }')"
