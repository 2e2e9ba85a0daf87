#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang, AddressSanitizer, UndefinedBehaviorSanitizer
# (halting on the first report) and libFuzzer in a build folder of their own, and runs each
# target, or the ones named, for a while on its seed corpus.
#
#   scripts/fuzz.sh [--seconds N] [--parallel N] [--replay] [--merge-into-seeds] [--whole-tree]
#                   [--build-only] [target ...]
#
#   --seconds N          fuzzing time per target (default 60)
#   --parallel N         targets fuzzed at once (default 1)
#   --replay             only run every seed once under the sanitizers, no fuzzing
#   --merge-into-seeds   afterwards, add the new inputs that reach new code to the seed folders
#                        in tests/fuzz/corpus (otherwise nothing is written into the repository)
#   --whole-tree         first build every library, program and test of the tree with the
#                        sanitizers, so that code clang cannot compile is found here too
#   --build-only         only build the targets, unoptimised and without debug information, in
#                        build-fuzz-check (what CI runs, so that every target stays buildable;
#                        DNMR_WERROR=1, as CI sets it, makes every warning an error)
#
# Targets: the names in tests/fuzz/CMakeLists.txt (fuzz_<name>). New inputs go to
# build-fuzz/fuzz/corpus/<name>, findings (crash-*, leak-*, timeout-*, oom-*) to
# build-fuzz/fuzz/findings/<name>, the fuzzer's output to build-fuzz/fuzz/logs/<name>.log.
# DNMR_FUZZ_BUILD_DIR chooses another build folder, DNMR_JOBS the build's parallel jobs.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

seconds=60
parallel=1
replay=0
merge=0
whole=0
build_only=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --parallel) parallel=$2; shift 2 ;;
    --replay) replay=1; shift ;;
    --merge-into-seeds) merge=1; shift ;;
    --whole-tree) whole=1; shift ;;
    --build-only) build_only=1; shift ;;
    -h|--help) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done

known=$(sed -n 's/^dnmr_fuzz_target(\([a-z0-9_]*\).*/\1/p' tests/fuzz/CMakeLists.txt)
[ ${#targets[@]} -gt 0 ] || mapfile -t targets <<<"$known"
for t in "${targets[@]}"; do
  grep -qx "$t" <<<"$known" || { echo "fuzz: no target $t (known: $(echo $known))" >&2; exit 2; }
done

# The project's own packages, then clang and its fuzzer and sanitizer runtimes.
bash scripts/setup.sh
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
need=()
command -v clang++-14 >/dev/null 2>&1 || need+=(clang-14)
ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ]; then
  echo "fuzz: installing ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

if [ "$build_only" -eq 1 ]; then
  build=${DNMR_FUZZ_BUILD_DIR:-$here/build-fuzz-check}
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_C_FLAGS_DEBUG=-O0 \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DDNMR_FUZZ=ON -DDNMR_BUILD_TESTS=ON -DDNMR_BUILD_BENCH=OFF -DDNMR_WERROR="${DNMR_WERROR:-OFF}" >/dev/null
  cmake --build "$build" -j "${DNMR_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"
  echo "fuzz: built ${targets[*]}"
  exit 0
fi
build=${DNMR_FUZZ_BUILD_DIR:-$here/build-fuzz}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DDNMR_FUZZ=ON -DDNMR_BUILD_TESTS=ON -DDNMR_BUILD_BENCH=OFF >/dev/null
if [ "$whole" -eq 1 ]; then cmake --build "$build" -j "${DNMR_JOBS:-4}"; fi
cmake --build "$build" -j "${DNMR_JOBS:-4}" --target "${targets[@]/#/fuzz_}"

out=$build/fuzz
mkdir -p "$out/logs"
# The targets make no requests (see tests/fuzz/FuzzSupport.cpp); where a network namespace can be
# had, they also run without any network at all.
isolate=()
if unshare -n true >/dev/null 2>&1; then isolate=(unshare -n); fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/tests/fuzz/lsan.supp:print_suppressions=0}

# One target: fuzz (or replay) it, then say how it went. Output goes to its log.
run_target() {
  local t=$1 exe=$build/tests/fuzz/fuzz_$1 seeds=$here/tests/fuzz/corpus/$1
  local scratch=$out/corpus/$t findings=$out/findings/$t log=$out/logs/$t.log
  mkdir -p "$scratch" "$findings" "$seeds"
  local status=0
  if [ "$replay" -eq 1 ]; then
    "${isolate[@]}" "$exe" -runs=0 -artifact_prefix="$findings/" "$seeds" >"$log" 2>&1 || status=$?
  else
    # The scratch folder comes first: libFuzzer writes new inputs only into the first folder.
    "${isolate[@]}" "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$findings/" "$scratch" "$seeds" >"$log" 2>&1 || status=$?
    if [ "$status" -eq 0 ] && [ "$merge" -eq 1 ]; then
      "${isolate[@]}" "$exe" -merge=1 "$seeds" "$scratch" >>"$log" 2>&1 || status=$?
    fi
  fi
  if [ "$status" -eq 0 ]; then
    local runs
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    if [ -n "$runs" ]; then echo "fuzz: $t ok ($runs runs)"; else echo "fuzz: $t ok (seeds replayed)"; fi
  else
    echo "fuzz: $t FAILED (status $status); log $log; findings in $findings"
    grep -m1 -E 'ERROR: (AddressSanitizer|libFuzzer|LeakSanitizer)|runtime error:|fuzz check failed' "$log" || true
  fi
  return "$status"
}

failed=0
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run_target "$t" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
