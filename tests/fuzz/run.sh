#!/usr/bin/env bash
# Runs every fuzz target for FUZZ_RUNS inputs (default a million), side by
# side, starting from the seed corpus in tests/fuzz/corpus/<target> and a
# working corpus in BUILD/corpus/<target>. Prints each target's run count
# and ends non-zero when a target found a fault (its input is kept in
# BUILD/artifacts).
#
#   tests/fuzz/run.sh [BUILD_DIR]    (default build-fuzz)
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "${1:-$ROOT/build-fuzz}" && pwd) || exit 1
RUNS=${FUZZ_RUNS:-1000000}
TARGETS=(FuzzNumber FuzzLoadMap FuzzReadLine)
# Where the sanitizers find the symbolizer for readable stack traces.
[ -d /usr/lib/llvm-14/bin ] && export PATH="$PATH:/usr/lib/llvm-14/bin"
mkdir -p "$BUILD/artifacts"

pids=()
for t in "${TARGETS[@]}"; do
  [ -x "$BUILD/$t" ] || { echo "fuzz: $BUILD/$t is missing (build it first)" >&2; exit 1; }
  mkdir -p "$BUILD/corpus/$t"
  "$BUILD/$t" -runs="$RUNS" -artifact_prefix="$BUILD/artifacts/$t-" -print_final_stats=1 \
    "$BUILD/corpus/$t" "$ROOT/tests/fuzz/corpus/$t" >"$BUILD/$t.log" 2>&1 &
  pids+=($!)
  echo "fuzz: $t running ($RUNS runs), log in $BUILD/$t.log" >&2
done

failed=0
passed=0
for i in "${!TARGETS[@]}"; do
  t=${TARGETS[$i]}
  wait "${pids[$i]}"
  rc=$?
  runs=$(awk '/^stat::number_of_executed_units:/ { print $2 }' "$BUILD/$t.log")
  seconds=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$BUILD/$t.log")
  if [ "$rc" -eq 0 ]; then
    passed=$((passed + 1))
    echo "fuzz: $t: ${runs:-?} runs in ${seconds:-?} s, clean under ASan and UBSan"
  else
    failed=$((failed + 1))
    echo "fuzz: $t: FAILED (exit $rc) after ${runs:-?} runs; end of its log:"
    grep -v '^#' "$BUILD/$t.log" | tail -n 30
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
