#!/usr/bin/env bash
# Builds the door and opens a local door session in a demo BBS node.
set -euo pipefail
echo "The demo node is not built yet." >&2
exit 1
