#!/usr/bin/env bash
# Installs what is missing, builds the door twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer), runs every test in both builds, and checks the man pages, the
# install and the Debian package of the plain build. ZGAME_WERROR=ON (as CI sets it) makes
# a compiler warning fail the build. Last, each fuzz target runs for a short fixed time.
#
# A line heads each phase; a build shows its compiler's complaints only when it fails (the
# whole log stays in BUILD/build.log), ctest its summary and the output of a failed test.
# The last line says whether everything passed and how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
phase=""
phases=7
number=0
step() {
  phase=$1
  number=$((number + 1))
  echo "== [$number/$phases] $phase"
}
took() { printf '%dm %02ds' $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)); }
trap 'status=$?; if ((status)); then echo "test.sh: FAILED in \"$phase\" (exit $status) after $(took)"; fi' EXIT

# `build DIR`: the build's own output in DIR/build.log, its errors on the screen.
build() {
  if ! cmake --build "$1" -j "$jobs" >"$1/build.log" 2>&1; then
    grep -E 'error|warning|Error' "$1/build.log" | head -n 60 || true
    tail -n 20 "$1/build.log"
    return 1
  fi
}
# `run_tests DIR`: ctest in DIR (its whole output in DIR/ctest.log) without a line per
# passing or skipped test, and without the dots that pad a name.
run_tests() {
  local status=0
  (cd "$1" && ctest --output-on-failure -j "$jobs") >"$1/ctest.log" 2>&1 || status=$?
  grep -vE '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*(Passed|\*\*\*Skipped) +[0-9.]+ sec$' "$1/ctest.log" |
    sed -E 's/ \.{3,} ?/ ... /' || true
  return "$status"
}

step "packages the tests need (scripts/install-deps.sh test)"
bash scripts/install-deps.sh test
jobs=${ZGAME_JOBS:-$(nproc)}  # ZGAME_JOBS=6 on a shared machine
options=(-DZGAME_TESTS=ON -DZGAME_WERROR="${ZGAME_WERROR:-OFF}")
step "plain build in build/ (RelWithDebInfo, ZGAME_WERROR=${ZGAME_WERROR:-OFF})"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
build build
step "tests of the plain build"
run_tests build
step "man pages, install and Debian package (scripts/check-package.sh build)"
bash scripts/check-package.sh build
step "sanitized build in build-sanitize/ (AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZGAME_SANITIZE=ON "${options[@]}" >/dev/null
build build-sanitize
step "tests of the sanitized build"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-sanitize
step "fuzz targets, ${FUZZ_SECONDS:-10} s each (scripts/fuzz.sh)"
mkdir -p build-fuzz
if ! FUZZ_JOBS="$jobs" bash scripts/fuzz.sh >build-fuzz/fuzz.log 2>&1; then
  tail -n 60 build-fuzz/fuzz.log
  exit 1
fi
echo "$(grep -cE '^fuzz_[a-z_0-9]+: [0-9]+ s$' build-fuzz/fuzz.log) targets: $(tail -n 1 build-fuzz/fuzz.log)"
echo "test.sh: passed in $(took)"
