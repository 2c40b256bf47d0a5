#!/usr/bin/env bash
# Message boxes as the X server has them, in the real program under a real X
# server with a window manager: the start-up notice (before the main window)
# and the INFO box (over the shown main window, its web view made) must each
# show their contents, not a client area of one colour.
# Usage: x11_boxes.sh PATH_TO_DROPMINER. Exits 77 (skipped) without Xvfb,
# openbox, xdotool, xwd, xwininfo or python3.
set -uo pipefail
program=$(realpath "$1")
x11_needs="xwd xwininfo python3"
source "$(dirname "$(realpath "$0")")/support/x11_session.sh"

cd "$work" || exit 1
"$program" --lang en --base-url http://127.0.0.1:9/npc/ >"$work/dropminer.log" 2>&1 &
program_pid=$!
pids+=($program_pid)

window_named() { xdotool search --onlyvisible --pid "$program_pid" --name "^$1\$" 2>/dev/null | head -1; }
has_window() { [ -n "$(window_named "$1")" ]; }
is_active() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ]; }

# What the screen shows where the window's client area is: the share of its
# most common colour and how many colours it has. A box drawn shows its
# background, its text and its button; one that does not reach the screen is
# a single colour. (The window's own contents are not enough: a box can hold
# its drawing while the screen shows none of it.)
drawn() {
  local geometry
  geometry=$(xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
                                      /^  Width/{w=$2} /^  Height/{h=$2} END{print x, y, w, h}')
  xwd -silent -root >"$work/screen.xwd" || return 1
  python3 - "$work/screen.xwd" $geometry <<'PY'
import struct, sys
from collections import Counter
d = open(sys.argv[1], 'rb').read()
x0, y0, width, height = map(int, sys.argv[2:6])
f = struct.unpack('>25I', d[:100])
header, screen_w, screen_h, bpp, bpl, ncolors = f[0], f[4], f[5], f[11] // 8, f[12], f[19]
off = header + ncolors * 12
seen = Counter()
for y in range(max(y0, 0), min(y0 + height, screen_h)):
    row = d[off + y * bpl: off + y * bpl + screen_w * bpp]
    for x in range(max(x0, 0), min(x0 + width, screen_w)):
        seen[row[x * bpp:x * bpp + 3]] += 1
total = sum(seen.values())
top = seen.most_common(1)[0][1] if seen else 0
print(f"{len(seen)} colours on screen, the most common {top * 100 // max(total, 1)}%")
sys.exit(0 if total and len(seen) >= 3 and top < 0.95 * total else 1)
PY
}
# A box is judged once it has had time to be drawn; one still undrawn after
# that counts as a failure.
drawn_soon() {
  local id=$1 tries
  for tries in $(seq 20); do
    drawn "$id" >"$work/verdict" && return 0
    sleep 0.25
  done
  return 1
}

until_true 20 has_window "Dropminer" || fail "no start-up notice"
until_true 10 is_active "Dropminer" || fail "the start-up notice did not become active"
# The box is the active window (a search by its title can meet the main
# window too).
notice=$(xdotool getactivewindow)
drawn_soon "$notice" || fail "the start-up notice is not drawn: $(cat "$work/verdict")"
xdotool key Return
until_true 10 has_window "Dropminer 2.0" || fail "no main window"
main=
read_main() { main=$(window_named "Dropminer 2.0"); [ -n "$main" ]; }
until_true 10 read_main || fail "the main window went away"
view_made() { pgrep -P "$program_pid" -f QtWebEngineProcess; }
until_true 20 view_made || fail "the web view was not made"
until_true 10 is_active "Dropminer 2.0" || fail "the main window did not become active"

xdotool mousemove --window "$main" 142 66 click 1  # INFO
until_true 10 has_window "Dropminer" || fail "the INFO box did not come up"
until_true 10 is_active "Dropminer" || fail "the INFO box did not become active"
box=$(xdotool getactivewindow)
drawn_soon "$box" || fail "the INFO box over the main window is not drawn: $(cat "$work/verdict")"
# and it stays drawn while it is up.
for look in 1 2 3 4 5 6; do
  sleep 0.5
  drawn "$box" >"$work/verdict" || fail "the INFO box went undrawn after $look look(s): $(cat "$work/verdict")"
done
xdotool key Return
echo "ok: both boxes are drawn"
