#!/usr/bin/env bash
# Builds the Debian package build/package/dropminer_<version>_<arch>.deb from
# this checkout: installs what building needs (scripts/setup.sh), configures
# build/ as scripts/build.sh does (extra arguments go to cmake's configure
# step), builds the program and its data only (a tree already built is reused
# as it is), and runs CPack, which strips the program and derives the runtime
# dependencies with dpkg-shlibdeps.
# Prints the package's path on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=${DROPMINER_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"$(nproc)" --target dropminer dropminer_data
rm -rf "$build/package"
(cd "$build" && cpack -G DEB >/dev/null)
shopt -s nullglob
debs=("$build"/package/dropminer_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "package.sh: expected one package in $build/package, found ${#debs[@]}" >&2; exit 1; }
deb=${debs[0]}

# The package has no maintainer scripts of its own. CPack adds ldconfig calls
# as soon as a shared object lies below /usr/lib, such as the web view's
# engine module in /usr/lib/dropminer/; ldconfig does not look there, and a
# postrm would keep a removed package's record ("config-files") until a purge.
unpacked="$build/package/unpacked"
dpkg-deb -R "$deb" "$unpacked"
if [ -e "$unpacked/DEBIAN/postinst" ] || [ -e "$unpacked/DEBIAN/postrm" ]; then
  rm -f "$unpacked/DEBIAN/postinst" "$unpacked/DEBIAN/postrm"
  dpkg-deb --root-owner-group --build "$unpacked" "$deb" >/dev/null
fi
rm -rf "$unpacked"
echo "$deb"
