#!/usr/bin/env bash
# What the window keeps, in the real program under a real X server with a
# window manager, against a page server of its own on 127.0.0.1: a pasted
# address with blanks around it is fetched; a second walk over NPCs whose rows
# are in the list asks first, and "Заменить" leaves each NPC's rows once;
# Ctrl+A, Delete leaves the SQL header and Ctrl+Z brings the rows back. The
# list is read through "Копировать всё" (Ctrl+Shift+C) and the clipboard.
# Usage: x11_window_keep.sh PATH_TO_DROPMINER. Exits 77 (skipped) without
# Xvfb, openbox, xdotool, xclip or python3.
set -uo pipefail
program=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
x11_needs="xclip python3"
source "$here/support/x11_session.sh"

python3 "$here/support/npc_pages.py" "$work/port" "$work/requests" &
pids+=($!)
until_true 10 test -s "$work/port" || fail "the page server did not start"
base="http://127.0.0.1:$(cat "$work/port")/npc/"
: >"$work/requests"

# A walk over /777 and /778 closed after its first entry: the list is loaded
# and the walk can go on ("Продолжить перебор (с 2 из 2)").
mkdir -p "$work/config/dropminer"
printf '[walk]\ndone=1\nlist=/777, /778\n' >"$work/config/dropminer/dropminer.conf"
cd "$work" || exit 1
"$program" --base-url "$base" >"$work/dropminer.log" 2>&1 &
program_pid=$!
pids+=($program_pid)

window_named() { xdotool search --onlyvisible --pid "$program_pid" --name "^$1\$" 2>/dev/null | head -1; }
has_window() { [ -n "$(window_named "$1")" ]; }
is_active() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ]; }
visible() { xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | wc -l; }
count_is() { [ "$(visible)" -eq "$1" ]; }
# The whole script as "Копировать всё" gives it. The clipboard gets a marker
# first, so what is read is the copy the keys made, not what it held before
# (a busy machine may take a while to handle the keys).
mark="nothing copied yet"
clipboard() { xclip -selection clipboard -o 2>/dev/null; }
marked() { [ "$(clipboard)" = "$mark" ]; }
copied() { local now; now=$(clipboard) && [ -n "$now" ] && [ "$now" != "$mark" ]; }
script() {
  # xclip stays behind to serve the marker until the program takes the
  # clipboard; it must not hold the output that $(script) reads.
  printf '%s' "$mark" | xclip -selection clipboard >/dev/null 2>&1
  until_true 10 marked || fail "the clipboard did not take the marker"
  xdotool mousemove --window "$main" 100 300 click 1
  xdotool key ctrl+shift+c
  until_true 10 copied || fail "Ctrl+Shift+C copied nothing"
  clipboard | tr -d '\r'
}
rows_of() { script | grep -c "^($1, " ; }
requests_of() { grep -cx "$1" "$work/requests"; }

until_true 20 count_is 1 || fail "no start-up notice"
xdotool key Return
main=
read_main() { main=$(xdotool search --onlyvisible --pid "$program_pid" --name '^Dropminer 2.0' 2>/dev/null | head -1); [ -n "$main" ]; }
until_true 10 read_main || fail "no main window"
until_true 10 count_is 1 || fail "the start-up notice stayed"

# A pasted address with blanks around it, over the field's whole text.
printf '  %s777 \n' "$base" | xclip -selection clipboard >/dev/null 2>&1
offered() { [[ "$(clipboard)" == *"${base}777"* ]]; }
until_true 10 offered || fail "the clipboard did not take the address"
xdotool mousemove --window "$main" 200 15 click 1
xdotool key ctrl+a ctrl+v
fetched() { [ "$(requests_of 777)" -ge 1 ] && [ "$(rows_of 777)" -eq 2 ]; }
until_true 10 fetched || fail "the pasted address with blanks was not fetched ($(requests_of 777) requests)"

# "Запустить перебор": the rows of 777 are in the list, so the walk asks first.
xdotool mousemove --window "$main" 440 15 click 1
until_true 10 has_window "Dropminer" || fail "no question before walking NPC 777 again"
until_true 10 is_active "Dropminer" || fail "the question did not become active (active: $(xdotool getactivewindow getwindowname 2>&1))"
xdotool key Return  # "Заменить", the default
# The walk's end says so in a box of its own; Enter answers it.
ended() { [ "$(requests_of 778)" -ge 1 ] && [ "$(visible)" -eq 2 ]; }
until_true 20 ended || fail "the walk did not end"
xdotool key Return
until_true 10 count_is 1 || fail "the end message stayed"
[ "$(rows_of 777)" -eq 2 ] || fail "NPC 777 has $(rows_of 777) rows after the second walk, not 2"
[ "$(rows_of 778)" -eq 2 ] || fail "NPC 778 has $(rows_of 778) rows, not 2"

# Ctrl+A, Delete: the header stays, the rows go; Ctrl+Z brings them back.
xdotool mousemove --window "$main" 100 300 click 1
xdotool key ctrl+a Delete
after=$(script)
grep -q '^CREATE TABLE IF NOT EXISTS `droplist`' <<<"$after" || fail "the header went with the rows: $after"
grep -q '^(77' <<<"$after" && fail "rows are left after Ctrl+A, Delete: $after"
xdotool mousemove --window "$main" 100 300 click 1
xdotool key ctrl+z
[ "$(rows_of 777)" -eq 2 ] && [ "$(rows_of 778)" -eq 2 ] || fail "Ctrl+Z did not bring the rows back: $(script)"
echo "ok"
