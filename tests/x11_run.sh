#!/usr/bin/env bash
# Runs a test program on an X server of its own with a window manager:
# Xvfb picks a free display itself (other tests run at the same time), openbox
# manages the windows, and the program runs with QT_QPA_PLATFORM=xcb. Its
# settings and recovery files go into a folder of the run's own.
# Usage: x11_run.sh PROGRAM [ARGS...]. Exits 77 (skipped) without Xvfb, openbox
# or xdotool; otherwise with the program's exit status.
set -uo pipefail
source "$(dirname "$(realpath "$0")")/support/x11_session.sh"
export QT_QPA_PLATFORM=xcb
"$@"
