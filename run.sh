#!/usr/bin/env bash
# Sets everything up, builds what the window needs (the program, the window
# program and their modules; no test, no benchmark) and opens Dropminer.
# Arguments go to the program, e.g. ./run.sh --base-url http://127.0.0.1:8080/npc/
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target dropminer
exec build/app/dropminer "$@"
