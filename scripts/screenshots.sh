#!/usr/bin/env bash
# Pictures of the door's main screens: drives the built door (build directory $1, built with
# the tests for its scripted-random draw) in a demo node with a scripted caller, keeps each
# screen's bytes as NAME.ans in the directory $2 (docs/screens/ by default) and renders each
# to NAME.png with ansilove in code page 437, 80 columns by 25 rows.
#
# The clock is held at one evening by faketime, so dates and minutes left come out the same
# on every run and the .ans files can be compared byte for byte.
#
# One more picture is one more line in the list at the end: `shot NAME MARKER KEYS` during
# a call takes the screen its keys open, `picture NAME FILE` takes an ANSI file as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:?usage: screenshots.sh BUILD_DIR [OUT_DIR]}" && pwd)
mkdir -p "${2:-docs/screens}"
out=$(cd "${2:-docs/screens}" && pwd)
for program in zgame zgame-bank zgame-scripted-random; do
  [ -x "$build/$program" ] || { echo "screenshots: no $build/$program (configure with -DZGAME_TESTS=ON)" >&2; exit 1; }
done
for tool in ansilove tmux iconv; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (scripts/install-deps.sh test)" >&2; exit 1; }
done
# libfaketime preloaded by hand rather than through the faketime wrapper: a wrapper that is
# killed leaves its semaphore behind, and a later wrapper given the same process id fails.
faketime_library=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n1)
[ -n "$faketime_library" ] || { echo "screenshots: libfaketime is missing (scripts/install-deps.sh test)" >&2; exit 1; }

work=$(mktemp -d)
door_pid=""
tmux_socket=$work/tmux.socket
cleanup() {
  [ -z "$door_pid" ] || kill "$door_pid" 2>/dev/null || true
  tmux -S "$tmux_socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "screenshots: $*" >&2; exit 1; }

# A Friday evening; the clock runs on from there, so a call of a few seconds keeps its minute.
export FAKETIME="@2026-12-18 20:00:00" FAKETIME_DONT_FAKE_MONOTONIC=1
clocked() { LD_PRELOAD="$faketime_library" "$@"; }
# A sanitized build runs too: faketime's library is preloaded ahead of AddressSanitizer's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

node=$work/node
bash scripts/make-demo-node.sh "$node" "$build" >/dev/null
# A remote caller on COM1; the local session (COM0) comes last, in a terminal.
sed -i 's/^COM0\r$/COM1\r/' "$node/DORINFO1.DEF"

clear=$'\e[0m\e[2J\e[H'

# Byte offset of the first `marker` at or after byte `from` of `file`, or nothing.
offset_of() {
  local file=$1 from=$2 marker=$3 hit
  hit=$(tail -c +"$((from + 1))" "$file" | LC_ALL=C grep -obaF -m1 -- "$marker" | head -n1) || true
  [ -n "$hit" ] && echo $((from + ${hit%%:*}))
}

# A call: the door with its line in $work/line (what it sent) and a FIFO for the keys.
call_begin() {
  rm -f "$work/keys" "$work/line"
  mkfifo "$work/keys"
  : >"$work/line"
  (cd "$node" && LD_PRELOAD="$faketime_library" exec "$build/zgame" <"$work/keys" >"$work/line" 2>"$work/errors") &
  door_pid=$!
  exec {keys}>"$work/keys"
  seen=0
}

# Waits for `marker` after what was seen so far; the screen up to it is the last cleared one.
wait_for() {
  local marker=$1 at tries=0
  until at=$(offset_of "$work/line" "$seen" "$marker"); do
    ((++tries < 2500)) || fail "no \"$marker\" after: $(tail -c +"$((seen + 1))" "$work/line" | cat -v)"
    sleep 0.02
  done
  seen=$((at + ${#marker}))
}

type_keys() { printf '%s' "$1" >&"$keys"; }

# `shot NAME MARKER KEYS`: types KEYS, waits for MARKER and keeps the screen from its clear
# up to and with the marker.
shot() {
  local name=$1 marker=$2 start clear_at
  start=$seen
  type_keys "$3"
  wait_for "$marker"
  clear_at=$start
  while at=$(offset_of "$work/line" "$clear_at" "$clear") && ((at < seen)); do
    shot_start=$at
    clear_at=$((at + 1))
  done
  ((clear_at > start)) || fail "$name: no clear screen before \"$marker\""
  head -c "$seen" "$work/line" | tail -c +"$((shot_start + 1))" >"$out/$name.ans"
}

call_end() {
  local code=0 tries=0
  # The caller hangs up only once the door has ended: a hang-up ends a session at once,
  # whatever keys are still on their way.
  while kill -0 "$door_pid" 2>/dev/null && ((++tries < 500)); do sleep 0.02; done
  exec {keys}>&-
  wait "$door_pid" || code=$?
  door_pid=""
  [ "$code" -eq "${1:-0}" ] || fail "the door ended with $code: $(cat "$work/errors")"
}

# `picture NAME FILE`: an ANSI file of the door's as it is.
picture() { cp "$2" "$out/$1.ans"; }

# The local session on the sysop's own terminal, 80 by 25, read back from the pane: its
# colours as SGR, its glyphs turned back into code page 437. `local_session NAME MARKER` takes
# it once MARKER and the status line show.
local_session() {
  local name=$1 marker=$2 tries=0 shown
  sed -i 's/^COM1\r$/COM0\r/' "$node/DORINFO1.DEF"
  printf 'set -g status off\nset -g default-terminal screen\n' >"$work/tmux.conf"
  LC_ALL=C.UTF-8 tmux -S "$tmux_socket" -f "$work/tmux.conf" new-session -d -x 80 -y 25 \
    "cd '$node' && FAKETIME='$FAKETIME' FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD='$faketime_library' '$build/zgame'"
  # The status line and the screen above it are both there before the picture is taken.
  until shown=$(LC_ALL=C.UTF-8 tmux -S "$tmux_socket" capture-pane -p) &&
    grep -qF -- "$marker" <<<"$shown" && grep -qF "Time Left:" <<<"$shown"; do
    ((++tries < 2500)) || fail "$name: no \"$marker\" on the local screen"
    sleep 0.02
  done
  LC_ALL=C.UTF-8 tmux -S "$tmux_socket" capture-pane -p -e | iconv -f UTF-8 -t CP437 |
    sed 's/$/\r/' >"$work/pane"
  head -c -2 "$work/pane" >"$out/$name.ans"
  tmux -S "$tmux_socket" kill-server
}

render() {
  local ans
  for ans in "$out"/*.ans; do
    # ansilove adds the brightness twice to a colour set with bold when bold is on already
    # ("36;1" after "33;1"), so the bold goes first; rows past the last written one stay
    # black, so every picture is the whole 25-row screen.
    { sed -E 's/\x1b\[([0-9]+);1m/\x1b[1;\1m/g' "$ans"; printf '\e[0m\e[25;1H '; } >"$work/render.ans"
    ansilove -q -f 80x25 -c 80 -o "${ans%.ans}.png" "$work/render.ans" >/dev/null ||
      fail "ansilove failed on $ans"
  done
}

# The caller's first call: the banner, the main menu under it, the information, the
# purchase menu, and a Daily Pick 3 ticket 472 bought.
call_begin
shot banner $'Loading\e[5m...\e[0m' ""
shot main-menu "Select:" ""
shot information "Press ENTER to continue..." "i"
type_keys $'\r'; wait_for "Select:"
shot purchase "Select a game:" "p"
type_keys "a"; wait_for "(d,w,m): "
type_keys "d"; wait_for "1st number: "
type_keys "4"; wait_for "2nd number: "
type_keys "7"; wait_for "3rd number: "
type_keys "2"; wait_for "Correct? [y,n]: "
type_keys "y"; wait_for "Press ENTER to continue..."
type_keys $'\r'; wait_for "Select a game:"
type_keys "-"; wait_for "Select:"
type_keys "q"
call_end 0

# Tonight's draw: 4 7 2 for the Daily Pick 3, then the other games' digits.
(cd "$node" && ZGAME_TEST_RANDOM="4 7 2 1 1 1 2 2 2 3 3 3 3 3 4 4 4 4 4" \
  clocked "$build/zgame-scripted-random" /P >"$work/draw" 2>&1) || fail "the draw failed: $(cat "$work/draw")"
# The bulletin the draw leaves in the node, as a BBS shows it.
picture draw-bulletin "$node/DRAW.ANS"

# The next call: the review finds the winner.
call_begin
wait_for "Select:"
shot review-winner "Press ENTER to continue..." "r"
type_keys $'\r'; wait_for "Select:"
type_keys "q"
call_end 0

local_session local-session "Select:"

render
echo "screenshots: $(cd "$out" && ls ./*.png | sed 's|^\./||' | tr '\n' ' ')in $out"
