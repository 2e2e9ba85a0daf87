#!/usr/bin/env bash
# Runs the whole test suite N times in a row, each time beside as many busy processes as the
# machine has cores, and lists every failure with its output: a test that only passes on an idle
# machine shows here. Nothing is run again; the first run's result is the result.
#
#   scripts/soak.sh [--busy N] [--jobs N] N [ctest arguments...]
#
#   --busy N   busy processes beside the suite (default: the number of cores)
#   --jobs N   ctest's parallel jobs (default: the number of cores, as scripts/test.sh)
#
# Builds first, as scripts/test.sh does (DNMR_BUILD_DIR chooses the folder). Each run's log goes
# to <build>/soak/run-<i>.log, a failed run's smoke screenshots to run-<i>-snapshots/; the summary
# (one line a run: result, time, load, failed tests) to <build>/soak/summary.txt and the terminal.
# Exits 1 when any run failed.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

cores=$(nproc)
busy=$cores
jobs=${DNMR_JOBS:-$cores}
while [ $# -gt 0 ]; do
  case "$1" in
    --busy) busy=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "soak: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] && [[ $1 =~ ^[1-9][0-9]*$ ]] || { echo "usage: soak.sh [--busy N] [--jobs N] N [ctest arguments...]" >&2; exit 2; }
runs=$1
shift

bash scripts/setup.sh
build=${DNMR_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDNMR_WERROR="${DNMR_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "$jobs"

out="$build/soak"
mkdir -p "$out"
summary="$out/summary.txt"
: >"$summary"

burners=()
stop_burners() {
  [ ${#burners[@]} -eq 0 ] || kill "${burners[@]}" 2>/dev/null || true
  wait "${burners[@]}" 2>/dev/null || true
  burners=()
}
trap stop_burners EXIT

export DNMR_REQUIRE_SECRET_SERVICE=1
export QT_QPA_PLATFORM=offscreen
failed_runs=0
for ((i = 1; i <= runs; i++)); do
  for ((b = 0; b < busy; b++)); do
    (while :; do :; done) &
    burners+=($!)
  done
  log="$out/run-$i.log"
  start=$(date +%s)
  rc=0
  # A failed test's output is kept up to 4 MB with its middle cut out: a long run's last case and a
  # stuck case's stacks stay in it.
  scripts/with-secret-service.sh ctest --test-dir "$build" --output-on-failure \
    --test-output-size-failed 4000000 --test-output-truncation middle -j "$jobs" "$@" >"$log" 2>&1 || rc=$?
  seconds=$(($(date +%s) - start))
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  stop_burners
  if [ "$rc" -eq 0 ]; then
    line="run $i: passed in ${seconds} s, load $load"
  else
    failed_runs=$((failed_runs + 1))
    failed=$(sed -n '/The following tests FAILED/,$ s/^[[:space:]]*[0-9]* - \(.*\) (.*)$/\1/p' "$log" | paste -sd' ')
    line="run $i: FAILED in ${seconds} s, load $load: ${failed:-status $rc}"
  fi
  echo "$line" | tee -a "$summary"
  if [ "$rc" -ne 0 ]; then
    # Each failed test's status line and the output ctest printed after it.
    {
      echo "==== run $i"
      awk '/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { on = ($0 !~ /Passed/) }
        /^(The following tests FAILED|[0-9]+% tests passed)/ { on = 0 }
        on { print }' "$log"
    } >>"$out/failures.txt"
    # The screenshots the smoke tests wrote, which the next run writes over.
    if [ -d "$build/tests/ui-snapshots" ]; then
      mkdir -p "$out/run-$i-snapshots"
      cp -p "$build"/tests/ui-snapshots/smoke-*.png "$out/run-$i-snapshots/" 2>/dev/null || true
    fi
  fi
done

echo "soak: $((runs - failed_runs)) of $runs runs passed beside $busy busy processes (ctest -j $jobs); logs in $out"
[ -f "$out/failures.txt" ] && echo "soak: every failure's output: $out/failures.txt"
[ "$failed_runs" -eq 0 ]
