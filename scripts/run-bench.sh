#!/usr/bin/env bash
# `make bench`: runs the benchmark programs of a build (default: build-bench, the Release build
# `make bench` makes) one after another and prints one table of their figures: value, goal, the
# peer's value where a peer does the same work in the same run, the ratio, and whether the goal is
# met. Each program's own detailed output goes to <build>/bench-details.txt. Exits non-zero only
# when a program fails; a missed goal is a row of the table.
#
# BENCH_RUNS=N (default 1) runs the whole list N times. The table then gives each figure's median
# over the runs with its spread (min-max), the peer's and the ratio's medians, and the result of
# the median: a goal on one figure is met by the median of an odd number of runs exactly when it
# is met in more than half of them ("met 2/3"). The load average is printed before each run.
set -uo pipefail

build=${1:-build-bench}
runs=${BENCH_RUNS:-1}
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
  "orlavo_due_bench"
  "orlavo_cli_bench"
  "orlavo_registry_bench --benchmark_min_time=0.2 --benchmark_color=false"
  "orlavo_editor_bench"
  "orlavo_editor_start_bench"
)

: >"$details"
failed=0
loads=()
for run in $(seq 1 "$runs"); do
  loads+=("$(cut -d' ' -f1-3 /proc/loadavg)")
  for entry in "${programs[@]}"; do
    read -r program args <<<"$entry"
    if [ ! -x "$bin/$program" ]; then
      echo "run-bench: $bin/$program is not built; skipped" >&2
      echo "$run|FIGURE|$program: not built|-|-|-|-|-|-" >>"$figures"
      continue
    fi
    echo "run-bench: run $run of $runs: $program" >&2
    {
      echo "===== run $run: $program $args"
      # shellcheck disable=SC2086 # the arguments are words on purpose
      "$bin/$program" $args 2>&1
      echo "===== exit $?"
    } | tee -a "$details" | grep -o 'FIGURE|.*' | sed "s/^/$run|/" >>"$figures"
    if ! grep -q "^===== exit 0$" <(tail -n 1 "$details"); then
      echo "run-bench: $program failed (see $details)" >&2
      failed=1
    fi
  done
done

echo
echo "Machine: $(nproc --all) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
for i in "${!loads[@]}"; do
  echo "Load average before run $((i + 1)): ${loads[$i]}"
done
echo "After the last run: $(cut -d' ' -f1-3 /proc/loadavg); CPUs allowed: $(taskset -pc $$ 2>/dev/null | sed 's/.*: //')"
# Figures are gathered per name in the order of their first run; a figure's values are numbers as
# printed (the ratio with its "x").
awk -F'|' -v runs="$runs" '
  function median(list, n,    a, i, j, t) {
    n = split(list, a, " ")
    if (n == 0) return "-"
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
    return a[int((n + 1) / 2)]
  }
  function spread(list,    a, i, n, lo, hi) {
    n = split(list, a, " ")
    if (n < 2) return ""
    lo = a[1]; hi = a[1]
    for (i = 2; i <= n; i++) { if (a[i] + 0 < lo + 0) lo = a[i]; if (a[i] + 0 > hi + 0) hi = a[i] }
    return lo "-" hi
  }
  {
    name = $3
    if (!(name in seen)) { seen[name] = ++count; order[count] = name }
    unit[name] = $5; goal[name] = $6
    if ($4 != "-") values[name] = values[name] " " $4
    if ($7 != "-") peers[name] = peers[name] " " $7
    r = $8; sub(/x$/, "", r)
    if ($8 != "-") ratios[name] = ratios[name] " " r
    if ($9 == "met") met[name]++
    if ($9 == "met" || $9 == "MISSED") judged[name]++
  }
  END {
    printf "%-64s %10s %-10s %-15s %-24s %10s %10s  %s\n", "figure", "value", "unit", "spread", "goal", "peer", "ratio", "result"
    printf "%s\n", "------------------------------------------------------------------------------------------------------------------------------------------------------"
    for (k = 1; k <= count; k++) {
      name = order[k]
      result = "-"
      if (judged[name] > 0) {
        result = (met[name] * 2 > judged[name]) ? "met" : "MISSED"
        if (judged[name] > 1) result = result " " met[name] + 0 "/" judged[name]
        if (result ~ /^met/) nmet++; else nmissed++
      }
      ratio = median(ratios[name]); if (ratio != "-") ratio = ratio "x"
      printf "%-64s %10s %-10s %-15s %-24s %10s %10s  %s\n", name, median(values[name]), unit[name], spread(values[name]), goal[name], median(peers[name]), ratio, result
    }
    printf "\n%d goals met, %d missed", nmet, nmissed
    if (runs > 1) printf " (by the median of %d runs)", runs
    printf "\n"
  }
' < <(sort -t'|' -k3,3n -s "$figures")
echo "Details: $details"
exit "$failed"
