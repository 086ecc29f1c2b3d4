#!/usr/bin/env bash
# Installs what is missing, builds the door and opens a local door session (COM0) in a
# demo BBS node (demo-node/, or $ZGAME_DEMO_NODE).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target zgame zgame-bank >/dev/null
node=${ZGAME_DEMO_NODE:-$root/demo-node}
bash scripts/make-demo-node.sh "$node" build
cd "$node"
if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "The demo node is ready in $node; run $root/build/zgame there in a terminal." >&2
  exit 0
fi
exec "$root/build/zgame"
