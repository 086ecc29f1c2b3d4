# Shared by the bench scripts (sourced): wall-clock timing of a shell function, the median
# of a list, and the small standalone helpers compiled on demand.

# The wall seconds a command takes, to the microsecond.
seconds() {
  local start=$EPOCHREALTIME
  "$@"
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }'
}

divide() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
    END { if (NR % 2) printf "%.4g", v[(NR + 1) / 2]; else printf "%.4g", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# A standalone helper of bench/: the one built next to the binary when the bench targets are
# configured, else compiled here with a bare compiler.
bench_tool() {
  local built
  built=$(dirname "$binary")/bench/$1
  if [[ -x $built ]]; then
    echo "$built"
  else
    c++ -O2 -std=c++20 -o "$work/$1" "$here/$1.cpp" && echo "$work/$1"
  fi
}
