#!/usr/bin/env bash
# `make fuzz`: builds the libFuzzer targets of tests/fuzz with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, runs each for FUZZ_SECONDS (60) on a scratch copy of
# its seeds and regressions, and prints the executions and findings per target.
#
# A finding (a crash, a sanitizer report, a failed check, a leak, a time-out) is copied to
# FUZZ_FINDINGS (default build-fuzz/findings/<kind>/) and makes the script exit with 1; a target
# that does not build makes it exit with 2 after running the others. To keep a fixed finding as a
# regression test, put its input into tests/fuzz/regressions/<kind>/.
#
# Environment: FUZZ_SECONDS, FUZZ_BUILD (build folder), FUZZ_FINDINGS, FUZZ_TARGETS (kinds to run,
# blank-separated; default all), FUZZ_JOBS (compile jobs, default 4).
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
findings_dir=${FUZZ_FINDINGS:-$build/findings}
jobs=${FUZZ_JOBS:-4}

# A folder configured with another compiler cannot be switched to clang in place.
if [ -f "$build/CMakeCache.txt" ] &&
   ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt"; then
  echo "run-fuzz: $build was configured with another compiler; configuring it anew"
  rm -rf "$build"
fi

# Every library gets the sanitizers and the coverage the fuzzer steers by (-fsanitize=
# fuzzer-no-link); the fuzz programs add -fsanitize=fuzzer themselves (tests/fuzz/CMakeLists.txt).
# The flags are given here rather than by ORLAVO_SANITIZE, which leaves the fuzz folder out.
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
rm -f "$build/fuzz-bin/targets.txt"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORLAVO_FUZZ=ON -DORLAVO_SANITIZE=OFF -DORLAVO_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link $sanitize" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
  "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null || exit 2
# A program that does not build is reported below; the others still run. Old programs go first,
# so that one that no longer builds is not run stale.
rm -f "$build"/fuzz-bin/fuzz_*
cmake --build "$build" --target orlavo_fuzzers -j "$jobs" -- -k 0

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orlavo-fuzz-run-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

kinds=()
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a kinds <<<"$FUZZ_TARGETS"
elif [ -f "$build/fuzz-bin/targets.txt" ]; then
  while read -r target; do
    [ -n "$target" ] && kinds+=("${target#fuzz_}")
  done <"$build/fuzz-bin/targets.txt"
fi
if [ ${#kinds[@]} -eq 0 ]; then
  echo "run-fuzz: no fuzz targets are configured" >&2
  exit 2
fi

status=0
report=()
for kind in "${kinds[@]}"; do
  program="$build/fuzz-bin/fuzz_$kind"
  if [ ! -x "$program" ]; then
    echo "run-fuzz: $kind: NOT BUILT (see the build errors above)"
    report+=("$(printf '%-20s %12s %10s %8s %9s' "$kind" "not built" - - -)")
    status=2
    continue
  fi
  work="$scratch/$kind"
  mkdir -p "$work/corpus" "$work/artifacts" "$work/tmp"
  for seeds in "$root/tests/fuzz/corpus/$kind" "$root/tests/fuzz/regressions/$kind"; do
    [ -d "$seeds" ] && cp -r "$seeds/." "$work/corpus/"
  done
  seed_count=$(find "$work/corpus" -type f | wc -l)

  # Records of the store format run up to 64 KiB; the other inputs are short texts.
  options=()
  case "$kind" in
    store | test_run_file) options+=(-max_len=70000) ;;
  esac

  echo "run-fuzz: $kind for ${seconds}s from $seed_count seeds"
  # Targets that need files make their scratch devices below TMPDIR, which goes with the run.
  (cd "$work" && TMPDIR="$work/tmp" "$program" -max_total_time="$seconds" -timeout=25 \
     -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
     "${options[@]}" "$work/corpus" >"$work/log" 2>&1)
  rc=$?

  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log" | tail -1)
  corpus_count=$(find "$work/corpus" -type f | wc -l)
  found=$(find "$work/artifacts" -type f | wc -l)
  if [ "$rc" -ne 0 ] || [ "$found" -gt 0 ]; then
    [ "$status" -eq 0 ] && status=1
    mkdir -p "$findings_dir/$kind"
    cp "$work/artifacts/." "$findings_dir/$kind/" -r 2>/dev/null
    cp "$work/log" "$findings_dir/$kind/fuzz.log"
    echo "run-fuzz: $kind: FINDING (exit $rc); inputs and log in $findings_dir/$kind"
    grep -m 5 -E 'ERROR|fuzz check failed|runtime error|SUMMARY' "$work/log" | sed 's/^/    /'
    [ "$found" -eq 0 ] && found=1
  fi
  report+=("$(printf '%-20s %12s %10s %8s %9s' "$kind" "${execs:-?}" "${rate:-?}" \
    "$corpus_count" "$found")")
done

echo
printf '%-20s %12s %10s %8s %9s\n' target executions exec/s corpus findings
printf '%s\n' "${report[@]}"
exit $status
