#!/usr/bin/env bash
# Installs what is missing, builds everything and runs all tests (the real Secret Service
# runs in a private D-Bus session for the run).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

bash scripts/setup.sh

build=${DNMR_BUILD_DIR:-build}
jobs=${DNMR_JOBS:-$(nproc)}
# DNMR_WERROR=1 (as CI sets it) makes every compiler warning an error.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDNMR_WERROR="${DNMR_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "$jobs"

export DNMR_REQUIRE_SECRET_SERVICE=1
export QT_QPA_PLATFORM=offscreen
# A failed test's output is kept up to 4 MB with its middle cut out: a long run's last case and a
# stuck case's stacks stay in it.
rc=0
scripts/with-secret-service.sh ctest --test-dir "$build" --output-on-failure \
  --test-output-size-failed 4000000 --test-output-truncation middle -j "$jobs" "$@" || rc=$?
# Where each failed test failed, last: a view of the log's end shows it.
[ "$rc" -eq 0 ] || python3 scripts/failure-summary.py "$build"
exit "$rc"
