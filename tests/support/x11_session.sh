# An X server of the test's own with a window manager, for the scripts that
# run a program in a real window. Sourced; x11_needs may name the tools the
# script needs beside Xvfb, openbox and xdotool (without one: exit 77,
# skipped). It gives the script
#   $work        a folder of the run's own, removed at the end,
#   pids+=(PID)  processes ended at the end, the last started first,
#   fail TEXT    the test's failure,
#   until_true SECONDS COMMAND...  polls COMMAND until it holds or the time is up,
# and starts Xvfb on a display it picks itself (other tests run at the same
# time) with openbox on it. The program's settings and recovery files go into
# $work, and Qt is left to pick the X platform.
for tool in Xvfb openbox xdotool ${x11_needs:-}; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
x11_session_end() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; wait "${pids[i]}" 2>/dev/null; done
  rm -rf "$work"
}
trap x11_session_end EXIT
fail() { echo "FAIL: $*"; exit 1; }

until_true() {
  local deadline=$(($(date +%s%N) + $1 * 1000000000)); shift
  until "$@" >/dev/null 2>&1; do
    (($(date +%s%N) > deadline)) && return 1
    sleep 0.05
  done
}

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
# The deadlines are generous: a busy 2-core machine may take seconds to start either.
until_true 60 test -s "$work/display" || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=:$(tr -d '\n' <"$work/display")
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
until_true 60 xdotool search --class openbox || { cat "$work/openbox.log"; fail "openbox did not start"; }

export XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config
unset QT_QPA_PLATFORM
