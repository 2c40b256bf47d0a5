#!/usr/bin/env bash
# Runs a test program on an X server of its own with a window manager:
# Xvfb picks a free display itself (other tests run at the same time), openbox
# manages the windows, and the program runs with QT_QPA_PLATFORM=xcb. Its
# settings and recovery files go into a folder of the run's own.
# Usage: x11_run.sh PROGRAM [ARGS...]. Exits 77 (skipped) without Xvfb, openbox
# or xdotool; otherwise with the program's exit status.
set -uo pipefail
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; wait "${pids[i]}" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
deadline=$(($(date +%s) + 10))
until [ -s "$work/display" ]; do
  (($(date +%s) > deadline)) && { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  sleep 0.05
done
export DISPLAY=:$(tr -d '\n' <"$work/display")
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
until xdotool search --class openbox >/dev/null 2>&1; do
  (($(date +%s) > deadline + 10)) && { echo "FAIL: openbox did not start"; exit 1; }
  sleep 0.05
done

export QT_QPA_PLATFORM=xcb XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config
"$@"
