#!/usr/bin/env bash
# The SQL list's keys after the open dialog, in the real program under a real
# X server with a window manager: type a list's path into the dialog's name
# field, press Enter, then Ctrl+S must open the save dialog, and no popup of
# the open dialog may stay on screen. The main window stays one window when
# its web view is made.
# Usage: x11_shortcuts.sh PATH_TO_DROPMINER. Exits 77 (skipped) without
# Xvfb, openbox or xdotool.
set -uo pipefail
program=$(realpath "$1")
source "$(dirname "$(realpath "$0")")/support/x11_session.sh"

printf '/1\r\n/2\r\n' >"$work/npc.txt"
cd "$work" || exit 1
# The titles looked for are the Russian ones, whatever the machine's locale.
"$program" --lang ru --base-url http://127.0.0.1:9/npc/ >"$work/dropminer.log" 2>&1 &
program_pid=$!
pids+=($program_pid)

visible() { xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | wc -l; }
window_named() { xdotool search --onlyvisible --pid "$program_pid" --name "^$1\$" 2>/dev/null | head -1; }
count_is() { [ "$(visible)" -eq "$1" ]; }
has_window() { [ -n "$(window_named "$1")" ]; }
# Keys go to the active window: a dialog that is shown but not yet active
# would not get them.
is_active() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ]; }

# The start-up notice comes first; Enter answers it.
until_true 20 count_is 1 || fail "no start-up notice"
xdotool key Return
until_true 10 has_window "Dropminer 2.0" || fail "no main window"
until_true 10 count_is 1 || fail "the start-up notice stayed"
# A search that meets a window going away (the notice) can come back empty, so
# the main window's id is read until it is there.
main=
read_main() { main=$(window_named "Dropminer 2.0"); [ -n "$main" ]; }
until_true 10 read_main || fail "the main window went away"
# The web view is made after the window's first paint; the window must stay
# the one it was (a window made anew loses its dialogs and the focus).
view_made() { pgrep -P "$program_pid" -f QtWebEngineProcess; }
until_true 20 view_made || fail "the web view was not made"
# A window made anew never gets its old id back; a search that meets a window
# coming or going may miss it once, so it is asked for a few seconds.
still_main() { xdotool search --onlyvisible --pid "$program_pid" --name "^Dropminer 2.0\$" 2>/dev/null | grep -qx "$main"; }
until_true 3 still_main || fail "the main window was made anew after its first paint"

xdotool mousemove --window "$main" 550 15 click 1  # "Открыть базу"
until_true 10 has_window "Открыть список NPC" || fail "the open dialog did not come up"
until_true 10 is_active "Открыть список NPC" || fail "the open dialog did not become active"
# The dialog reads its folder in the background; a name typed in full before
# that is done gets no completer popup. Typing it again once the folder is
# read does, so a slow start (a sanitizer build, a busy machine) gets three
# tries before it counts as a failure.
offered=
for attempt in 1 2 3; do
  xdotool key ctrl+a BackSpace
  xdotool type --delay 30 "$work/npc.txt"
  if until_true 10 count_is 3; then offered=yes; break; fi
done
[ -n "$offered" ] || fail "the name completer did not offer the file"
xdotool key Return
until_true 10 count_is 1 || fail "a popup of the open dialog outlived it ($(visible) windows)"

xdotool mousemove --window "$main" 100 300 click 1  # the SQL list
xdotool key ctrl+s
until_true 10 has_window "Сохранить как…" || fail "Ctrl+S on the SQL list did nothing"
until_true 10 is_active "Сохранить как…" || fail "the save dialog did not become active"
xdotool key Escape
until_true 10 count_is 1 || fail "the save dialog did not close"
# By now the web view has long been made: the window is still the first one.
until_true 3 still_main || fail "the main window was made anew after the web view came"
echo "ok"
