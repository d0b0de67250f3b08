#!/usr/bin/env bash
# Fuzz campaign: builds the harnesses of tests/fuzz with Clang and libFuzzer, runs each for a
# fixed time (FUZZ_SECONDS, 60 by default), all at once, starting from the checked-in corpus,
# and fails on any finding. Findings and logs go to $BUILD/fuzz-out; the checked-in corpus is
# only read.
set -euo pipefail
cd "$(dirname "$0")/../.."

SECONDS_EACH=${FUZZ_SECONDS:-60}
BUILD=${FUZZ_BUILD:-build-fuzz}
# One harness per tests/fuzz/fuzz_NAME.cpp, as the CMake file finds them.
HARNESSES=()
for f in tests/fuzz/fuzz_*.cpp; do
  f=${f##*/fuzz_}
  HARNESSES+=("${f%.cpp}")
done

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
# libFuzzer's runtime comes with Clang's runtime libraries (libclang-rt-N-dev on Debian 12).
fuzzer_runtime() {
  local lib
  lib=$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a 2>/dev/null) || return 1
  [ -f "$lib" ] || lib=$(clang++ -print-runtime-dir 2>/dev/null)/libclang_rt.fuzzer.a
  [ -f "$lib" ]
}
if ! command -v clang++ >/dev/null || ! fuzzer_runtime; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends clang
  if ! fuzzer_runtime; then
    version=$(clang++ -dumpversion | cut -d. -f1)
    "${sudo[@]}" apt-get install -y --no-install-recommends "libclang-rt-$version-dev"
  fi
fi

targets=()
for h in "${HARNESSES[@]}"; do targets+=("fuzz_$h"); done
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DNODEAPP_FUZZ=ON -DNODEAPP_STATIC=OFF >/dev/null
cmake --build "$BUILD" -j 4 --target "${targets[@]}"

out="$BUILD/fuzz-out"
rm -rf "$out"
mkdir -p "$out"
pids=()
for h in "${HARNESSES[@]}"; do
  mkdir -p "$out/$h-corpus"
  "$BUILD/tests/fuzz/fuzz_$h" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/$h-" "$out/$h-corpus" "tests/fuzz/corpus/$h" \
    >"$out/$h.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!HARNESSES[@]}"; do
  h=${HARNESSES[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$h.log" | grep -o '[0-9]*$' || echo "?")
  findings=$(find "$out" -maxdepth 1 -name "$h-*" -type f | wc -l)
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    echo "fuzz $h: FAILED (status $status, $findings finding(s)); see $out/$h.log" >&2
    grep -E 'invariant failed|ERROR|SUMMARY' "$out/$h.log" | head -5 >&2 || true
    failed=1
  else
    echo "fuzz $h: $runs runs in ${SECONDS_EACH}s, nothing found"
  fi
done
exit "$failed"
