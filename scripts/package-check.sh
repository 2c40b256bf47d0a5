#!/usr/bin/env bash
# Checks the installed form of Dropminer (the package stage of ./test.sh):
#  1. builds the Debian package (scripts/package.sh, reusing build/) and checks
#     it with lintian (no errors), desktop-file-validate and appstreamcli, and
#     that it holds exactly the expected files;
#  2. installs build/ with `cmake --install` into a temporary prefix and runs
#     the program from there;
#  3. as root (or with sudo), installs the package with apt-get, runs the
#     installed program and `man -w`, removes it again and checks that none of
#     its files is left. A dropminer that is installed already is left alone
#     and this part is skipped.
# Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${DROPMINER_BUILD_DIR:-build}
app_id=org.dropminer.Dropminer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "package check: $*" >&2; exit 1; }

# The files the program installs, below its prefix.
expected_files() {
  printf '%s\n' bin/dropminer \
    "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
    share/man/man1/dropminer.1.gz share/doc/dropminer/copyright share/doc/dropminer/changelog.gz
  for size in 16 22 24 32 48 64; do echo "share/icons/hicolor/${size}x${size}/apps/dropminer.png"; done
  # The modules the program loads at run time, as many as the build makes.
  (cd "$build" && find lib/dropminer -name '*.so' 2>/dev/null || true)
}

# Every file below a prefix is one of the expected ones and each is there;
# the icons are as large as their folders say; the program points at no
# folder of the build tree.
check_tree() {
  local prefix=$1
  diff <(expected_files | sort) <(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) ||
    fail "$prefix does not hold exactly the expected files"
  for icon in "$prefix"/share/icons/hicolor/*/apps/dropminer.png; do
    local size; size=$(basename "$(dirname "$(dirname "$icon")")")
    file "$icon" | grep -q "PNG image data, ${size/x/ x }," || fail "$icon is not a ${size} PNG"
  done
  for elf in "$prefix/bin/dropminer" "$prefix"/lib/dropminer/*.so; do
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

echo "-- package"
deb=$(scripts/package.sh | tail -n 1)
echo "$deb"
lintian --fail-on error "$deb"
mkdir "$work/deb"
dpkg-deb -x "$deb" "$work/deb"
check_tree "$work/deb/usr"
[ "$(dpkg-deb -f "$deb" Version)" = "$(sed -n 's/^Dropminer //p' <("$build/app/dropminer" --version))" ] ||
  fail "the package's version is not the program's"
desktop-file-validate "$work/deb/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$work/deb/usr/share/metainfo/$app_id.metainfo.xml"

echo "-- cmake --install into a temporary prefix"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_tree "$work/prefix"
check_runs "$work/prefix/bin/dropminer"

echo "-- install the package with apt-get, run it, remove it"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if sudo -n true 2>/dev/null; then SUDO="sudo"; else echo "skipped: needs root or sudo"; exit 0; fi
fi
if dpkg-query -W -f='${Status}' dropminer 2>/dev/null | grep -q 'ok installed'; then
  echo "skipped: a dropminer package is installed on this machine already; it is left alone"
  exit 0
fi
cp "$deb" "$work/"  # apt reads the file as its own user, which may not see build/
chmod 644 "$work/$(basename "$deb")"
chmod 755 "$work"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "$work/$(basename "$deb")" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get install"; }
dpkg -L dropminer >"$work/listed"
[ "$(command -v dropminer)" = /usr/bin/dropminer ] || fail "dropminer is not /usr/bin/dropminer on the PATH"
check_runs dropminer
[ "$(man -w dropminer)" = /usr/share/man/man1/dropminer.1.gz ] || fail "man -w dropminer: $(man -w dropminer 2>&1)"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get remove -y dropminer >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get remove"; }
status=$(dpkg-query -W -f='${db:Status-Status}' dropminer 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] || fail "dropminer is left as '$status' after apt-get remove"
while read -r path; do
  [ -d "$path" ] && [ "$path" != /usr/share/doc/dropminer ] && continue  # shared folders stay
  [ ! -e "$path" ] || fail "$path is left after apt-get remove"
done <"$work/listed"
echo "package check: passed"
