#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) into
# build-fuzz/ and runs each for a short fixed time from its seeds in fuzz/corpus/<target>/.
# Any finding fails the script; the input that caused it is kept in build-fuzz/findings/.
#   FUZZ_SECONDS=600 bash scripts/fuzz.sh             longer runs (default 10 s each)
#   bash scripts/fuzz.sh parse_number ansi_screen     only these targets
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)  # absolute paths: a target may change its current directory
seconds=${FUZZ_SECONDS:-10}
compiler=$(command -v clang++ || command -v clang++-14)
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZGAME_FUZZ=ON \
  -DZGAME_TESTS=OFF >/dev/null
targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
cmake --build build-fuzz -j "${FUZZ_JOBS:-4}" --target "${targets[@]/#/fuzz_}"

findings=$root/build-fuzz/findings
mkdir -p "$findings"
failed=()
for target in "${targets[@]}"; do
  # New inputs go to a scratch corpus; the seeds in the repository stay as they are.
  work=$(mktemp -d)
  echo "fuzz_$target: ${seconds} s"
  if ! "$root/build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=0 \
      -artifact_prefix="$findings/$target-" "$work" "$root/fuzz/corpus/$target" >"$findings/$target.log" 2>&1; then
    failed+=("$target")
    tail -n 40 "$findings/$target.log"
  fi
  rm -rf "$work"
done
if ((${#failed[@]})); then
  echo "fuzzing found faults in: ${failed[*]} (inputs and logs in $findings/)" >&2
  exit 1
fi
echo "fuzzing: no findings"
