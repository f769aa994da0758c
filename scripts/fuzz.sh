#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ and runs one of them, or all
# ("all", the default), each for the given seconds (60 by default) after replaying its seed corpus
# (fuzz/corpus/<target>/) and what earlier runs found (build-fuzz/fuzz-corpus/<target>/). A crash,
# a leak, a hang or a broken invariant fails the run; its input is left in build-fuzz/fuzz-artifacts/.
#   scripts/fuzz.sh                      every target, 60 s each
#   scripts/fuzz.sh fuzz_ts480 600       one target for ten minutes
# FUZZ_PARALLEL targets run at once (4 by default); FUZZ_SEED fixes libFuzzer's seed (CI sets 1);
# VTR_SKIP_FUZZ_BUILD=1 uses the built tree.
set -euo pipefail
cd "$(dirname "$0")/.."
TARGET=${1:-all}
SECONDS_EACH=${2:-60}
PARALLEL=${FUZZ_PARALLEL:-4}
OUT=build-fuzz

if [ "${VTR_SKIP_FUZZ_BUILD:-0}" != 1 ]; then
  CC=clang-14 CXX=clang++-14 BUILD_DIR=$OUT bash scripts/build.sh -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVTR_FUZZ=ON
fi

if [ "$TARGET" = all ]; then
  mapfile -t TARGETS < <(cd fuzz/targets && ls fuzz_*.cpp | sed 's/\.cpp$//')
else
  TARGETS=("$TARGET")
fi

mkdir -p "$OUT/fuzz-corpus" "$OUT/fuzz-artifacts" "$OUT/fuzz-logs"
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

run_one() {
  local t=$1
  local corpus="$OUT/fuzz-corpus/$t"
  local extra=()
  [ -f "fuzz/dict/$t.dict" ] && extra+=(-dict="fuzz/dict/$t.dict")
  [ -n "${FUZZ_SEED:-}" ] && extra+=(-seed="$FUZZ_SEED")
  mkdir -p "$corpus"
  if "$OUT/fuzz/$t" "$corpus" "fuzz/corpus/$t" "${extra[@]}" -max_total_time="$SECONDS_EACH" \
       -timeout=20 -rss_limit_mb=4096 -max_len=16384 -print_final_stats=1 \
       -artifact_prefix="$OUT/fuzz-artifacts/$t-" >"$OUT/fuzz-logs/$t.log" 2>&1; then
    echo "PASS $t: $(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "$OUT/fuzz-logs/$t.log" | tail -1 | \
         sed -E 's/.*(cov: [0-9]+).*(exec\/s: [0-9]+).*/\1 \2/') \
         $(grep -E 'stat::number_of_executed_units' "$OUT/fuzz-logs/$t.log" | awk '{print "execs: " $2}')"
  else
    echo "FAIL $t (log: $OUT/fuzz-logs/$t.log)"
    grep -E 'ERROR|invariant broken|runtime error|Test unit written' "$OUT/fuzz-logs/$t.log" | head -5 | sed 's/^/    /'
    return 1
  fi
}
export -f run_one
export OUT SECONDS_EACH

results=$(printf '%s\n' "${TARGETS[@]}" | xargs -P "$PARALLEL" -I{} bash -c 'run_one {}' || true)
echo "$results"
passed=$(grep -c '^PASS' <<<"$results" || true)
failed=$(( ${#TARGETS[@]} - passed ))
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
