#!/usr/bin/env bash
# The desktop menu entry, as a menu runs it, under a real X server with a
# window manager: its Exec command is found on the PATH beside the entry (the
# link the window package installs in bin/) and opens the window, and the
# window's class is the one the entry names in StartupWMClass, so that the
# dock matches the window to the entry. Started as dropminer, the window has
# the same class.
# Usage: x11_desktop_entry.sh PATH_TO_DROPMINER PATH_TO_DESKTOP_ENTRY (the
# configured entry, with the command's link beside it). Exits 77 (skipped)
# without Xvfb, openbox, xdotool or xprop.
set -uo pipefail
program=$(realpath "$1")
entry=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
x11_needs="xprop"
source "$here/support/x11_session.sh"

exec_line=$(sed -n 's/^Exec=//p' "$entry")
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$exec_line" ] && [ -n "$wm_class" ] || fail "the entry names no Exec or no StartupWMClass"
command_name=${exec_line%% *}
[[ $command_name != */* ]] || fail "the entry's Exec names a path ($command_name), not a command on the PATH"
# Both names of the class (instance and class) are the entry's.
expected="WM_CLASS(STRING) = \"$wm_class\", \"$wm_class\""

# Starts a command line in $work, waits for its first window and checks its class.
check_class() {
  local what=$1; shift
  (cd "$work" && exec "$@") >"$work/run.log" 2>&1 &
  local pid=$!
  pids+=($pid)
  shown() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 | grep -q .; }
  until_true 20 shown || { cat "$work/run.log"; fail "$what opened no window"; }
  local window; window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
  local got; got=$(xprop -id "$window" WM_CLASS)
  [ "$got" = "$expected" ] || fail "$what: the window's class is '$got', not the entry's '$expected'"
  kill "$pid"
  wait "$pid" 2>/dev/null
}

# The menu: the entry's command line (without field codes such as %U), from
# the PATH that holds the link.
read -ra words <<<"${exec_line//%[a-zA-Z]/}"
PATH="$(dirname "$entry"):$PATH" check_class "the desktop entry ($exec_line)" "${words[@]}"
check_class "dropminer" "$program"
echo "ok"
