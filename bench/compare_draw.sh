#!/usr/bin/env bash
# Runs two builds' draw runs (`zgame /P`, report to a file) on copies of one node and
# compares everything they leave: the report, TICKETS.DAT, GAMEDATA.DAT, WINNERS.LOG (its
# header's time of creation aside) and the bulletin, byte for byte. NIGHT.DAT and ZGAME.LOG
# hold the run's time (and the new TICKETS.DAT's identity), so they are left out.
# With builds of zgame-scripted-random (built with the tests) both draw the same numbers,
# which ZGAME_TEST_RANDOM lists: the two raffle tickets and then the digits of each game.
# Usage: bench/compare_draw.sh path/to/old/zgame path/to/new/zgame [tickets]   (default 1,000,000)
set -euo pipefail
export ZGAME_TEST_RANDOM=${ZGAME_TEST_RANDOM:-"17 4242 1 2 3 4 5 6 7 8 9 1 3 5 7 9 2 4 6 8 0"}

here=$(cd "$(dirname "$0")" && pwd)
old=$(realpath "$1")
binary=$(realpath "$2")
tickets=${3:-1000000}
work=$(mktemp -d "${TMPDIR:-/tmp}/zgame-draw-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$here/timing.sh"
make_tickets=$(bench_tool make_tickets)

mkdir "$work/pristine"
(cd "$work/pristine" && "$make_tickets" "$tickets")
for who in old new; do
  program=$old
  [[ $who == new ]] && program=$binary
  cp -r "$work/pristine" "$work/$who"
  (cd "$work/$who" && "$program" /P >REPORT.OUT 2>ERRORS.OUT)
  sed -i '1s/created at [0-9:]*/created at (time)/' "$work/$who/WINNERS.LOG"
  rm -f "$work/$who/NIGHT.DAT" "$work/$who/ZGAME.LOG"
done
if diff -rq "$work/old" "$work/new"; then
  echo "same bytes: $(cd "$work/new" && ls | tr '\n' ' ')($(stat -c %s "$work/new/REPORT.OUT") bytes of report)"
else
  exit 1
fi
