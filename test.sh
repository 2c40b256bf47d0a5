#!/usr/bin/env bash
# Sets everything up, checks the C++ layout, builds, and runs every test: the
# full build; the Debian package and the installed program; every test
# program again under AddressSanitizer and UBSan; the network tests under
# ThreadSanitizer; then each fuzz target for FUZZ_SECONDS seconds (default 60).
# Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
echo "== format"
scripts/format.sh --check
echo "== build"
scripts/build.sh -DDROPMINER_WERROR=ON
export QT_QPA_PLATFORM=offscreen
echo "== tests"
ctest --test-dir build --output-on-failure -j"$(nproc)"

# The installed form: the Debian package and its checkers, apt-get install and
# remove, and `cmake --install` into a temporary prefix; reuses build/.
echo "== package"
scripts/package-check.sh

# The sanitizer builds hand their runtime options and suppression files
# (tests/sanitizers/) to ctest themselves.
echo "== every test program under AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DDROPMINER_BENCH=OFF \
      -DDROPMINER_SANITIZE=ON -DDROPMINER_WERROR=ON >/dev/null
cmake --build build-asan -j"$(nproc)"
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"

echo "== network tests and the batch journal's under ThreadSanitizer"
# app_fetch is not in this set: the getter hands its events to the window
# through Qt's event queue, whose lock (a futex inside uninstrumented Qt)
# ThreadSanitizer cannot see, so it reports that hand-over as a race. The batch
# journal's test is, for its sync thread, which shares no Qt object.
tsan_tests='^(net|netqt)_|^app_batch_journal$'
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDROPMINER_BENCH=OFF \
      -DDROPMINER_TSAN=ON -DDROPMINER_WERROR=ON >/dev/null
# Each test program is the target of the same name; only those are built.
mapfile -t tsan_targets < <(ctest --test-dir build-tsan -N -R "$tsan_tests" | sed -n 's/^ *Test *#[0-9]*: //p')
[ ${#tsan_targets[@]} -gt 0 ] || { echo "no test matches $tsan_tests" >&2; exit 1; }
cmake --build build-tsan -j"$(nproc)" --target "${tsan_targets[@]}"
ctest --test-dir build-tsan --output-on-failure -j"$(nproc)" -R "$tsan_tests"

echo "== fuzz targets under AddressSanitizer + UndefinedBehaviorSanitizer, ${FUZZ_SECONDS:-60} s each"
scripts/fuzz.sh
