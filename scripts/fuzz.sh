#!/usr/bin/env bash
# Builds the fuzz targets into build-fuzz/ (clang, libFuzzer, ASan+UBSan) and
# runs each one for FUZZ_SECONDS seconds (default 60), starting from its seeds
# in tests/data/fuzz/<target>/. Arguments name the targets to run (default:
# all). As many targets run at the same time as there are cores (FUZZ_JOBS),
# so each gets a core of its own for its whole time and the memory they hold
# together stays bounded on a small machine: with 2 cores the stage takes
# about (targets / 2) x FUZZ_SECONDS.
#
# A crash, a hang longer than FUZZ_TIMEOUT seconds (default 10), a leak or
# memory use above FUZZ_RSS_MB (default 2048) fails the run; the input that
# caused it is copied into the target's seed folder, to be committed as a
# regression seed once the fault is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
timeout=${FUZZ_TIMEOUT:-10}
rss=${FUZZ_RSS_MB:-2048}
jobs=${FUZZ_JOBS:-$(nproc)}
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "FUZZ_JOBS must be a positive number, not '$jobs'" >&2; exit 2; }

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDROPMINER_FUZZ=ON \
      -DDROPMINER_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in build-fuzz/fuzz/fuzz_*; do [ -x "$f" ] && targets+=("$(basename "$f")"); done
fi

for t in "${targets[@]}"; do
  [ -d "tests/data/fuzz/$t" ] || { echo "no seed folder tests/data/fuzz/$t for $t" >&2; exit 1; }
done
running=0
for t in "${targets[@]}"; do
  # A free core first: one of the running targets has to end.
  while ((running >= jobs)); do
    wait -n || true
    running=$((running - 1))
  done
  seeds=tests/data/fuzz/$t
  work=build-fuzz/corpus/$t
  found=build-fuzz/found/$t
  rm -rf "$found" build-fuzz/"$t".status
  mkdir -p "$work" "$found"
  # New inputs go into the work corpus; the seed folder is only read. The
  # exit status is kept in a file, read once all targets have ended.
  (
    status=0
    build-fuzz/fuzz/"$t" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb="$rss" \
        -artifact_prefix="$found/" -print_final_stats=1 "$work" "$seeds" >build-fuzz/"$t".log 2>&1 || status=$?
    echo "$status" >build-fuzz/"$t".status
  ) &
  running=$((running + 1))
done
wait

failed=()
for t in "${targets[@]}"; do
  if [ "$(cat build-fuzz/"$t".status 2>/dev/null)" = 0 ]; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' build-fuzz/"$t".log | grep -o '[0-9]*$' || true)
    echo "== fuzz $t: ${runs:-?} inputs in ${seconds} s, no fault"
  else
    echo "== fuzz $t: FAULT (log: build-fuzz/$t.log)"
    grep -E -A30 'ERROR: |check failed|runtime error' build-fuzz/"$t".log | head -n 60 || tail -n 40 build-fuzz/"$t".log
    for f in build-fuzz/found/"$t"/*; do
      [ -e "$f" ] || continue
      cp "$f" tests/data/fuzz/"$t"/
      echo "   kept the input as tests/data/fuzz/$t/$(basename "$f"): fix the fault, then commit it as a regression seed"
    done
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "== fuzz targets with faults: ${failed[*]}"
  exit 1
fi
