#!/usr/bin/env bash
# Sets everything up, builds and opens Dropminer. Arguments go to the program,
# e.g. ./run.sh --base-url http://127.0.0.1:8080/npc/
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh
exec build/app/dropminer "$@"
