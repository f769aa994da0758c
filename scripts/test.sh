#!/usr/bin/env bash
# Sets up the machine, builds the tree once, with AddressSanitizer/LeakSanitizer/
# UndefinedBehaviorSanitizer, and runs the whole suite in it (the benchmarks are built there too,
# so they keep compiling, but not run); then every fuzz target, then the concurrency tests under
# ThreadSanitizer. The suite's tests mostly wait, so the fuzz and ThreadSanitizer trees are built
# beside it at low priority. Each build has its own folder, reused from run to run. The plain tree
# (build/) is built by scripts/run.sh and for the benchmarks, not here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
JOBS=${JOBS:-$(nproc)}
# More tests than cores: most of them wait on sockets, timers and X servers.
TEST_JOBS=${TEST_JOBS:-$((JOBS + JOBS / 4))}
# Jobs of the side builds, which run under the suite; half the cores keep their memory in bounds.
SIDE_JOBS=${SIDE_JOBS:-$(((JOBS + 1) / 2))}
started=$SECONDS
phase() { echo "== $1 (at $((SECONDS - started)) s)"; }

fuzz_on() { [ "${VTR_SKIP_FUZZ:-0}" != 1 ]; }
tsan_on() { [ "${VTR_SKIP_TSAN:-0}" != 1 ]; }

build_fuzz() {
  CC=clang-14 CXX=clang++-14 BUILD_DIR=build-fuzz JOBS=$1 bash scripts/build.sh \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVTR_FUZZ=ON
}
build_tsan() {
  BUILD_DIR=build-tsan JOBS=$1 bash scripts/build.sh -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVTR_SANITIZE=thread -DVTR_BUILD_BENCH=OFF -DVTR_TSAN_ONLY=ON
}
export -f build_fuzz build_tsan fuzz_on tsan_on

ASAN_ARGS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVTR_SANITIZE=address)
# No two libraries may reach each other through their links: the configured graph is checked
# before anything is compiled.
phase "link graph"
cmake -S . -B build-asan -G Ninja "${ASAN_ARGS[@]}" >/dev/null
python3 scripts/link-cycles.py build-asan

phase "build-asan"
BUILD_DIR=build-asan bash scripts/build.sh "${ASAN_ARGS[@]}"

# The side builds, one after the other, in a process group of their own that ends with this script.
side=""
side_log=build-asan/side-builds.log
if fuzz_on || tsan_on; then
  setsid nice -n 19 bash -c 'set -e; if fuzz_on; then build_fuzz "$0"; fi; if tsan_on; then build_tsan "$0"; fi' \
    "$SIDE_JOBS" >"$side_log" 2>&1 &
  side=$!
  trap 'kill -- "-$side" 2>/dev/null || true' EXIT
fi

# The whole suite under AddressSanitizer (with its leak checker; system libraries' leaks are in
# tests/lsan.supp) and UndefinedBehaviorSanitizer, which stops at the first fault.
phase "tests in build-asan (-j $TEST_JOBS)"
ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1" \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  ctest --test-dir build-asan -j "$TEST_JOBS" --output-on-failure --timeout 300

if [ -n "$side" ]; then
  phase "waiting for the fuzz and ThreadSanitizer builds"
  if ! wait "$side"; then
    cat "$side_log"
    echo "The fuzz or ThreadSanitizer build failed (log above, in $side_log)."
    exit 1
  fi
  trap - EXIT
fi

# Every fuzz target over its seed corpus, then for a few seconds more (clang build in build-fuzz/;
# VTR_SKIP_FUZZ=1 skips this pass). A crash that a corpus file reproduces fails here.
if fuzz_on; then
  phase "fuzz targets"
  VTR_SKIP_FUZZ_BUILD=1 FUZZ_SEED=${FUZZ_SEED:-1} FUZZ_PARALLEL=${FUZZ_PARALLEL:-4} \
    bash scripts/fuzz.sh all "${VTR_FUZZ_SECONDS:-10}"
fi

# The concurrency tests again under ThreadSanitizer (only those labelled 'tsan').
if tsan_on; then
  phase "tests in build-tsan"
  TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" \
    ctest --test-dir build-tsan -j "$TEST_JOBS" --output-on-failure --timeout 300 -L tsan
fi
