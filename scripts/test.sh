#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the plain build, then the whole suite
# under AddressSanitizer/LeakSanitizer/UndefinedBehaviorSanitizer, then the concurrency tests under
# ThreadSanitizer. Each build has its own folder, reused from run to run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
JOBS=${JOBS:-$(nproc)}
bash scripts/build.sh -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build -j "$JOBS" --output-on-failure --timeout 300

# The whole suite again under AddressSanitizer (with its leak checker; system libraries' leaks are
# in tests/lsan.supp) and UndefinedBehaviorSanitizer, which stops at the first fault.
if [ "${VTR_SKIP_ASAN:-0}" != 1 ]; then
  BUILD_DIR=build-asan bash scripts/build.sh -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVTR_SANITIZE=address \
    -DVTR_BUILD_BENCH=OFF
  ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1" \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    ctest --test-dir build-asan -j "$JOBS" --output-on-failure --timeout 300
fi

# Every fuzz target over its seed corpus, then for a few seconds more (clang build in build-fuzz/;
# VTR_SKIP_FUZZ=1 skips this pass). A crash that a corpus file reproduces fails here.
if [ "${VTR_SKIP_FUZZ:-0}" != 1 ]; then
  FUZZ_SEED=${FUZZ_SEED:-1} FUZZ_PARALLEL=${FUZZ_PARALLEL:-4} bash scripts/fuzz.sh all "${VTR_FUZZ_SECONDS:-10}"
fi

# The concurrency tests again under ThreadSanitizer (only those labelled 'tsan').
if [ "${VTR_SKIP_TSAN:-0}" != 1 ]; then
  BUILD_DIR=build-tsan bash scripts/build.sh -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVTR_SANITIZE=thread \
    -DVTR_BUILD_BENCH=OFF -DVTR_TSAN_ONLY=ON
  TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" \
    ctest --test-dir build-tsan -j "$JOBS" --output-on-failure --timeout 300 -L tsan
fi
