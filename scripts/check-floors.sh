#!/usr/bin/env bash
# Each folder of src/ stands on a floor and includes only from itself and the floors below:
# a screen may use the caller's console and the records, they never a screen.
# The floors 0-4 are the machine. Above it, a file may include of them only the contract
# (machine/) and the few host and screen services named in `face`; the composition root
# in `roots` builds the real machine and may include any of it. The folders in `callerless`
# run with no caller at all (the nightly draw), so they include neither the Door nor caller/.
# Usage: check-floors.sh [src directory]   (exit 1 with a line per include that breaks a rule)
set -euo pipefail
root=${1:-$(dirname "$0")/../src}
declare -A floor=(
  [machine]=0
  [pc_screen]=1 [host]=1
  [caller_line]=2
  [sysop_terminal]=3
  [real_machine]=4
  [util]=5
  [data]=6 [caller]=6 [bbs]=6
  [door.h]=7
  [draw]=8 [config]=8 [screens]=8
  [session]=9
  [main.cpp]=10
)
machine_top=4
declare -A face=(
  [host/file_system.h]=1 [host/read_buffer.h]=1 [host/process_signals.h]=1
  [host/log_line_append.h]=1 [host/system_log.h]=1 [host/standard_output.h]=1
  [host/shared_file_probe.h]=1 [host/block_writer.h]=1
  [host/sale_hand_over_slots.h]=1 [pc_screen/byte_scan.h]=1
  [pc_screen/cp437.h]=1
)
declare -A roots=([session/program_run.h]=1 [session/program_run.cpp]=1 [main.cpp]=1)
declare -A callerless=([draw]=1)
status=0
while IFS= read -r -d '' file; do
  rel=${file#"$root"/}
  here=${rel%%/*}
  [[ -n ${floor[$here]:-} ]] || continue
  while IFS= read -r include; do
    there=${include%%/*}
    [[ $there != "$here" && -n ${floor[$there]:-} ]] || continue
    if [[ -n ${callerless[$here]:-} && ($there == caller || $there == door.h) ]]; then
      echo "$rel: #include \"$include\" brings a caller into $here, which runs without one" >&2
      status=1
    elif ((floor[$there] >= floor[$here])); then
      echo "$rel: #include \"$include\" is not on a floor below $here" >&2
      status=1
    elif ((floor[$here] > machine_top && floor[$there] <= machine_top)) && [[ $there != machine ]] &&
         [[ -z ${face[$include]:-} && -z ${roots[$rel]:-} ]]; then
      echo "$rel: #include \"$include\" is not on the machine's face: include machine/ instead" >&2
      status=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find "$root" -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
exit "$status"
