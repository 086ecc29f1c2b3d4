#!/usr/bin/env bash
# Installs what the demo needs, builds the door and opens a local door session (COM0) in a
# demo BBS node (demo-node/, or $ZGAME_DEMO_NODE). One line says what each step does; the
# build shows its own progress.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
node=${ZGAME_DEMO_NODE:-$root/demo-node}
step() { echo "== $*"; }

step "Checking the packages the demo needs (g++, CMake, make, ncurses)"
bash scripts/install-deps.sh demo
step "Configuring the build in build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo --log-level=NOTICE >/dev/null
step "Building zgame and zgame-bank"
cmake --build build -j "$(nproc)" --target zgame zgame-bank
step "Making the demo node in $node (configuration, bank account, drop file)"
bash scripts/make-demo-node.sh "$node" build
if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "The demo node is ready in $node; run $root/build/zgame there in a terminal." >&2
  exit 0
fi
step "Starting the door as the local caller \"Demo Caller\""
cd "$node"
exec "$root/build/zgame"
