#!/usr/bin/env bash
# Builds the two Debian packages build/package/dropminer-cli_<version>_<arch>.deb
# (batch mode) and build/package/dropminer_<version>_<arch>.deb (the window,
# which depends on the first) from this checkout: installs what building needs (scripts/setup.sh), configures
# build/ as scripts/build.sh does (extra arguments go to cmake's configure
# step), builds the program and its data only (a tree already built is reused
# as it is), and runs CPack, which strips the program and derives the runtime
# dependencies of each with dpkg-shlibdeps from its own files.
# Prints the packages' paths on its last two lines: dropminer-cli, then dropminer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=${DROPMINER_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"$(nproc)" --target dropminer dropminer_data
rm -rf "$build/package"
(cd "$build" && cpack -G DEB >/dev/null)
shopt -s nullglob
debs=()
for name in dropminer-cli dropminer; do
  found=("$build"/package/"$name"_*.deb)
  [ ${#found[@]} -eq 1 ] || { echo "package.sh: expected one $name package in $build/package, found ${#found[@]}" >&2; exit 1; }
  debs+=("${found[0]}")
done

# The packages have no maintainer scripts of their own. CPack adds ldconfig
# calls as soon as a shared object lies below /usr/lib, such as the modules in
# /usr/lib/dropminer/; ldconfig does not look there, and a postrm would keep a
# removed package's record ("config-files") until a purge.
for deb in "${debs[@]}"; do
  unpacked="$build/package/unpacked"
  rm -rf "$unpacked"
  dpkg-deb -R "$deb" "$unpacked"
  if [ -e "$unpacked/DEBIAN/postinst" ] || [ -e "$unpacked/DEBIAN/postrm" ]; then
    rm -f "$unpacked/DEBIAN/postinst" "$unpacked/DEBIAN/postrm"
    dpkg-deb --root-owner-group --build "$unpacked" "$deb" >/dev/null
  fi
  rm -rf "$unpacked"
done
printf '%s\n' "${debs[@]}"
