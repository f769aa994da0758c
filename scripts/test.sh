#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DCMAKE_BUILD_TYPE=RelWithDebInfo
JOBS=${JOBS:-$(nproc)}
ctest --test-dir build -j "$JOBS" --output-on-failure --timeout 300

# The concurrency tests again under ThreadSanitizer (only those labelled 'tsan').
if [ "${VTR_SKIP_TSAN:-0}" != 1 ]; then
  BUILD_DIR=build-tsan bash scripts/build.sh -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVTR_SANITIZE=thread \
    -DVTR_BUILD_BENCH=OFF -DVTR_TSAN_ONLY=ON
  TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" \
    ctest --test-dir build-tsan -j "$JOBS" --output-on-failure --timeout 300 -L tsan
fi
