#!/usr/bin/env bash
# Makes a demo BBS node in the directory $1 with the built binaries of the build directory
# $2: a ZGAME.CFG answered through the door's own configuration dialog, bank files with an
# account for the demo caller, and a drop file for a 60-minute local session (COM0).
set -euo pipefail
node=$1
build=$(cd "$2" && pwd)
mkdir -p "$node"
cd "$node"

if [ ! -f ZGAME.CFG ]; then
  # The dialog's answers, one key per byte: three draw weekdays (Friday, Saturday, Sunday),
  # three draw dates, then the 28 amounts (Esc clears each preset first).
  keys="560"
  for date in 15 20 28; do keys+=$'\e'"$date"$'\r'; done
  for amount in 5 20 10 50 15 80 100 500 200 1000 400 2000 \
                10 40 20 80 500 2500 1000 5000 \
                2 10 4 20 25 100 50 200; do
    keys+=$'\e'"$amount"$'\r'
  done
  printf '%s' "$keys" | "$build/zgame" /C >/dev/null
fi
if [ ! -f DEPOSIT.DAT ]; then
  "$build/zgame-bank" config
  "$build/zgame-bank" limit 10 600 5000
  "$build/zgame-bank" account "Demo Caller" 120 1000
fi
printf '%s\r\n' "Demo BBS" "Sysop" "Demo" "COM0" "38400 BAUD,N,8,1" "0" "DEMO" "CALLER" \
  "Anytown" "1" "10" "60" > DORINFO1.DEF
