#!/usr/bin/env bash
# Builds the fuzz targets into build-fuzz/ (clang, libFuzzer, ASan+UBSan) and
# runs each one for FUZZ_SECONDS seconds (default 60), all at the same time,
# starting from its seeds in tests/data/fuzz/<target>/. Arguments name the
# targets to run (default: all).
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

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDROPMINER_FUZZ=ON \
      -DDROPMINER_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in build-fuzz/fuzz/fuzz_*; do [ -x "$f" ] && targets+=("$(basename "$f")"); done
fi

declare -A pids
for t in "${targets[@]}"; do
  seeds=tests/data/fuzz/$t
  work=build-fuzz/corpus/$t
  found=build-fuzz/found/$t
  [ -d "$seeds" ] || { echo "no seed folder $seeds for $t" >&2; exit 1; }
  rm -rf "$found"
  mkdir -p "$work" "$found"
  # New inputs go into the work corpus; the seed folder is only read.
  build-fuzz/fuzz/"$t" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb="$rss" \
      -artifact_prefix="$found/" -print_final_stats=1 "$work" "$seeds" >build-fuzz/"$t".log 2>&1 &
  pids[$t]=$!
done

failed=()
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then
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
