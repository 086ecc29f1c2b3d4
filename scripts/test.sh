#!/usr/bin/env bash
# Installs what is missing, builds the door twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer), runs every test in both builds, and checks the man pages, the
# install and the Debian package of the plain build. ZGAME_WERROR=ON (as CI sets it) makes
# a compiler warning fail the build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
jobs=$(nproc)
options=(-DZGAME_TESTS=ON -DZGAME_WERROR="${ZGAME_WERROR:-OFF}")
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")
bash scripts/check-package.sh build
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZGAME_SANITIZE=ON "${options[@]}" >/dev/null
cmake --build build-sanitize -j "$jobs"
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs")
