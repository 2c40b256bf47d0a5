#!/bin/sh
# Runs a test program with a home folder of its own, made afresh: HOME and the
# XDG folders (config, data, cache, state, runtime with mode 0700) point into
# FOLDER, so nothing the program or Qt writes lands in the user's home.
# Usage: own_home.sh FOLDER PROGRAM [ARGUMENT...]
set -eu
[ $# -ge 2 ] && [ -n "$1" ] || { echo "usage: own_home.sh FOLDER PROGRAM [ARGUMENT...]" >&2; exit 2; }
home=$1
shift
rm -rf -- "$home"
mkdir -p -- "$home/config" "$home/data" "$home/cache" "$home/state" "$home/runtime"
chmod 0700 -- "$home" "$home/runtime"
HOME=$home
XDG_CONFIG_HOME=$home/config
XDG_DATA_HOME=$home/data
XDG_CACHE_HOME=$home/cache
XDG_STATE_HOME=$home/state
XDG_RUNTIME_DIR=$home/runtime
export HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_RUNTIME_DIR
exec "$@"
