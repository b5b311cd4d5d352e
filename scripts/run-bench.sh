#!/usr/bin/env bash
# `make bench`: runs the benchmark programs of a build (default: build-bench, the Release build
# `make bench` makes) one after another and prints one table of their figures: value, goal, the
# peer's value where a peer does the same work in the same run, the ratio, and whether the goal is
# met. Each program's own detailed output goes to <build>/bench-details.txt. Exits non-zero only
# when a program fails; a missed goal is a row of the table.
set -uo pipefail

build=${1:-build-bench}
bin="$build/bench-bin"
details="$build/bench-details.txt"
figures=$(mktemp)
trap 'rm -f "$figures"' EXIT

# In the order of the table; the programs keep their own order of rows.
programs=(
  "orlavo_ical_compare_bench"
  "rules_bench --benchmark_min_time=0.2 --benchmark_color=false"
  "orlavo_store_bench --benchmark_min_time=0.2 --benchmark_color=false"
  "orlavo_firing_bench"
  "orlavo_service_bench"
  "orlavo_engine_bench --benchmark_min_time=0.2 --benchmark_color=false"
  "orlavo_ipc_bench"
  "orlavo_registry_bench --benchmark_min_time=0.2 --benchmark_color=false"
  "orlavo_editor_bench"
  "orlavo_editor_start_bench"
)

: >"$details"
failed=0
for entry in "${programs[@]}"; do
  read -r program args <<<"$entry"
  if [ ! -x "$bin/$program" ]; then
    echo "run-bench: $bin/$program is not built; skipped" >&2
    echo "FIGURE|$program: not built|-|-|-|-|-|-" >>"$figures"
    continue
  fi
  echo "run-bench: $program" >&2
  {
    echo "===== $program $args"
    # shellcheck disable=SC2086 # the arguments are words on purpose
    "$bin/$program" $args 2>&1
    echo "===== exit $?"
  } | tee -a "$details" | grep -o 'FIGURE|.*' >>"$figures"
  if ! grep -q "^===== exit 0$" <(tail -n 1 "$details"); then
    echo "run-bench: $program failed (see $details)" >&2
    failed=1
  fi
done

echo
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), load $(cut -d' ' -f1-3 /proc/loadavg)"
awk -F'|' '
  BEGIN {
    printf "%-52s %12s %-12s %-26s %12s %10s  %s\n", "figure", "value", "unit", "goal", "peer", "ratio", "result"
    printf "%s\n", "--------------------------------------------------------------------------------------------------------------------------------------"
  }
  {
    printf "%-52s %12s %-12s %-26s %12s %10s  %s\n", $2, $3, $4, $5, $6, $7, $8
    if ($8 == "met") met++
    if ($8 == "MISSED") missed++
  }
  END { printf "\n%d goals met, %d missed\n", met, missed }
' < <(sort -t'|' -k2,2n -s "$figures")
echo "Details: $details"
exit "$failed"
