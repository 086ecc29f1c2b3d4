#!/usr/bin/env bash
# Each folder of src/ stands on a floor and includes only from itself and the floors below:
# a screen may use the console and the records, the console and the records never a screen,
# and nothing above platform/ reaches the machine but through it.
# Usage: check-floors.sh [src directory]   (exit 1 with a line per include that points up)
set -euo pipefail
root=${1:-$(dirname "$0")/../src}
declare -A floor=(
  [platform]=0
  [util]=1
  [data]=2 [caller]=2
  [door.h]=3
  [draw]=4 [config]=4 [screens]=4
  [session]=5
  [main.cpp]=6
)
status=0
while IFS= read -r -d '' file; do
  rel=${file#"$root"/}
  here=${rel%%/*}
  [[ -n ${floor[$here]:-} ]] || continue
  while IFS= read -r include; do
    there=${include%%/*}
    [[ $there != "$here" && -n ${floor[$there]:-} ]] || continue
    if ((floor[$there] >= floor[$here])); then
      echo "$rel: #include \"$include\" is not on a floor below $here" >&2
      status=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find "$root" -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
exit "$status"
