#!/usr/bin/env bash
# Checks the installed form of Dropminer (the package stage of ./test.sh):
#  1. builds the two Debian packages (scripts/package.sh, reusing build/):
#     dropminer-cli (batch mode) and dropminer (the window); checks each with
#     lintian (no errors, no warnings), that each holds exactly its expected
#     files, that the desktop entry runs a command of its own package, the
#     window's desktop entry and AppStream metadata, and that the closure of
#     dropminer-cli's dependencies, as apt resolves them against the
#     machine's archive, holds no desktop library (Qt Gui, Qt Widgets, the web
#     engine, X, GL);
#  2. installs build/ with `cmake --install` into a temporary prefix and runs
#     the program from there, and the cli component alone into another, where
#     batch mode runs and the window is said to be missing;
#  3. as root (or with sudo), installs dropminer-cli with apt-get, runs it,
#     installs dropminer, runs both programs and `man -w`, removes them again
#     and checks that none of their files is left. A dropminer or
#     dropminer-cli that is installed already is left alone and this part is
#     skipped.
# Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${DROPMINER_BUILD_DIR:-build}
app_id=org.dropminer.Dropminer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "package check: $*" >&2; exit 1; }

# The files each package installs, below its prefix.
cli_files() {
  printf '%s\n' bin/dropminer lib/dropminer/libdm_demo.so lib/dropminer/libdm_store.so share/man/man1/dropminer.1.gz \
    share/doc/dropminer-cli/copyright share/doc/dropminer-cli/changelog.gz \
    share/doc/dropminer-cli/examples/dropminer-nightly.service share/doc/dropminer-cli/examples/dropminer-nightly.timer
}
window_files() {
  printf '%s\n' bin/dropminer-window lib/dropminer/dropminer-window lib/dropminer/libdm_webview.so \
    share/man/man1/dropminer-window.1.gz \
    "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
    share/doc/dropminer/copyright share/doc/dropminer/changelog.gz
  for size in 16 22 24 32 48 64; do echo "share/icons/hicolor/${size}x${size}/apps/dropminer.png"; done
}
expected_files() { cli_files; window_files; }

# Every file below a prefix is one of the expected ones and each is there;
# the icons are as large as their folders say; the program points at no
# folder of the build tree.
check_tree() {
  local prefix=$1 files=${2:-expected_files}
  diff <($files | sort) <(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) ||
    fail "$prefix does not hold exactly the files of $files"
  for icon in "$prefix"/share/icons/hicolor/*/apps/dropminer.png; do
    [ -e "$icon" ] || continue
    local size; size=$(basename "$(dirname "$(dirname "$icon")")")
    file "$icon" | grep -q "PNG image data, ${size/x/ x }," || fail "$icon is not a ${size} PNG"
  done
  for elf in "$prefix/bin/dropminer" "$prefix"/lib/dropminer/*.so "$prefix/lib/dropminer/dropminer-window"; do
    [ -e "$elf" ] || continue
    if readelf -d "$elf" | grep -E 'R(UN)?PATH' | grep -qF "$(cd "$build" && pwd)"; then
      fail "$elf looks for libraries in the build tree"
    fi
  done
}

# The program at $1 gives its version and the demo walk's script.
check_runs() {
  local program=$1
  "$program" --version | grep -qx 'Dropminer [0-9.]*' || fail "$program --version"
  (cd "$work" && "$program" --demo --list demo >"$work/demo.sql" 2>"$work/demo.err") ||
    { cat "$work/demo.err" >&2; fail "$program --demo --list demo did not end with 0"; }
  grep -q '^INSERT INTO droplist (mobId, itemId, chance, min, max) VALUES' "$work/demo.sql" ||
    fail "$program --demo --list demo wrote no INSERT"
  grep -q '^(900105, [0-9]*, .*);' "$work/demo.sql" || fail "$program --demo --list demo: no last row of the demo"
}

# With batch mode alone, the program at $1 asked for the window says which
# package brings it, with exit status 2, and opens nothing.
check_window_missing() {
  local program=$1 code=0
  LANGUAGE=en DISPLAY=:0 "$program" >"$work/window.out" 2>"$work/window.err" || code=$?  # its English words
  [ "$code" -eq 2 ] || fail "$program without the window package ended with $code, not 2"
  grep -q 'package dropminer' "$work/window.err" || fail "$program does not name the window's package: $(cat "$work/window.err")"
}

# Every package in the closure of a package's dependencies, as apt resolves
# them against the archive it knows (every alternative counted: the check
# errs on the safe side), one name a line.
dependency_closure() {
  local deb=$1 deps
  deps=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/:any//; s/ //g' | grep -v '^$' | sort -u)
  # apt-cache names virtual packages in angle brackets; they count too.
  # shellcheck disable=SC2086
  apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances $deps 2>/dev/null | grep -v '^ ' | tr -d '<>' | sort -u
}
# The desktop's libraries, as Debian 12 names their packages.
desktop_packages='^(libqt6gui6|libqt6widgets6|libqt6opengl6|libqt6openglwidgets6|libqt6webengine.*|libx11-6|libxcb1|libgl1|libegl1|libopengl0|libfontconfig1)$'

echo "-- packages"
mapfile -t debs < <(scripts/package.sh | tail -n 2)
cli_deb=${debs[0]} window_deb=${debs[1]}
printf '%s\n' "$cli_deb" "$window_deb"
[[ $(basename "$cli_deb") == dropminer-cli_* && $(basename "$window_deb") == dropminer_* ]] ||
  fail "package.sh gave ${debs[*]}"
version=$(sed -n 's/^Dropminer //p' <("$build/app/dropminer" --version))
for deb in "$cli_deb" "$window_deb"; do
  lintian --fail-on error,warning "$deb"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$deb: the package's version is not the program's"
done
mkdir "$work/cli" "$work/window"
dpkg-deb -x "$cli_deb" "$work/cli"
dpkg-deb -x "$window_deb" "$work/window"
check_tree "$work/cli/usr" cli_files
check_tree "$work/window/usr" window_files
dpkg-deb -f "$window_deb" Depends | tr ',' '\n' | grep -qx " *dropminer-cli (= $version)" ||
  fail "dropminer does not depend on dropminer-cli (= $version)"
desktop-file-validate "$work/window/usr/share/applications/$app_id.desktop"
# The menu entry runs the window program of its own package, through bin/.
exec_command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$work/window/usr/share/applications/$app_id.desktop")
[ "$exec_command" = dropminer-window ] || fail "the desktop entry runs '$exec_command', not dropminer-window"
[ "$(readlink "$work/window/usr/bin/dropminer-window")" = ../lib/dropminer/dropminer-window ] ||
  fail "bin/dropminer-window does not name ../lib/dropminer/dropminer-window"
appstreamcli validate --no-net "$work/window/usr/share/metainfo/$app_id.metainfo.xml"
grep -q '<project_license>MIT</project_license>' "$work/window/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "the AppStream metadata names no MIT licence"
grep -qx 'License: MIT' "$work/cli/usr/share/doc/dropminer-cli/copyright" || fail "the copyright file grants no MIT licence"

echo "-- dropminer-cli's dependencies hold no desktop library"
dependency_closure "$cli_deb" >"$work/cli.closure"
grep -qx libqt6core6 "$work/cli.closure" || fail "the closure of dropminer-cli's dependencies lacks libqt6core6"
if grep -E "$desktop_packages" "$work/cli.closure"; then fail "dropminer-cli pulls the desktop libraries above"; fi
# The same reading of the window's closure finds them: the check can see them.
dependency_closure "$window_deb" | grep -qx libqt6widgets6 ||
  fail "the closure of dropminer's dependencies lacks libqt6widgets6: the closure is not read right"
echo "$(wc -l <"$work/cli.closure") packages, none of them a desktop library"

echo "-- cmake --install into a temporary prefix"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_tree "$work/prefix"
check_runs "$work/prefix/bin/dropminer"
cmake --install "$build" --prefix "$work/cli-prefix" --component cli >/dev/null
check_tree "$work/cli-prefix" cli_files
check_runs "$work/cli-prefix/bin/dropminer"
check_window_missing "$work/cli-prefix/bin/dropminer"

echo "-- install the packages with apt-get, run them, remove them"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if sudo -n true 2>/dev/null; then SUDO="sudo"; else echo "skipped: needs root or sudo"; exit 0; fi
fi
for name in dropminer dropminer-cli; do
  if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'ok installed'; then
    echo "skipped: a $name package is installed on this machine already; it is left alone"
    exit 0
  fi
done
cp "$cli_deb" "$window_deb" "$work/"  # apt reads the files as its own user, which may not see build/
chmod 644 "$work"/*.deb
chmod 755 "$work"
apt_get() {
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get "$@" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get $*"; }
}
apt_get install -y --no-install-recommends "$work/$(basename "$cli_deb")"
[ "$(command -v dropminer)" = /usr/bin/dropminer ] || fail "dropminer is not /usr/bin/dropminer on the PATH"
check_runs dropminer
check_window_missing dropminer
[ "$(man -w dropminer)" = /usr/share/man/man1/dropminer.1.gz ] || fail "man -w dropminer: $(man -w dropminer 2>&1)"
apt_get install -y --no-install-recommends "$work/$(basename "$window_deb")"
/usr/lib/dropminer/dropminer-window --version | grep -qx 'Dropminer [0-9.]*' || fail "the window program's --version"
[ "$(command -v dropminer-window)" = /usr/bin/dropminer-window ] || fail "dropminer-window is not on the PATH"
dropminer-window --version | grep -qx 'Dropminer [0-9.]*' || fail "dropminer-window --version, the desktop entry's command"
[ "$(man -w dropminer-window)" = /usr/share/man/man1/dropminer-window.1.gz ] ||
  fail "man -w dropminer-window: $(man -w dropminer-window 2>&1)"
check_runs dropminer
dpkg -L dropminer-cli dropminer >"$work/listed"
apt_get remove -y dropminer-cli  # takes dropminer, which depends on it, along
for name in dropminer dropminer-cli; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$name" 2>/dev/null || true)
  [ -z "$status" ] || [ "$status" = not-installed ] || fail "$name is left as '$status' after apt-get remove"
done
while read -r path; do
  [ -d "$path" ] && continue  # shared folders stay
  [ ! -e "$path" ] || fail "$path is left after apt-get remove"
done <"$work/listed"
echo "package check: passed"
