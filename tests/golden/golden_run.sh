#!/usr/bin/env bash
# A scripted device run whose outputs through the fixed command lines must not change when the
# code beneath them is reshaped: `golden_run.sh BIN OUT` writes them into OUT, and the test
# compares OUT with expected/. Run with --update to write expected/ anew.
set -euo pipefail

update=0
if [ "${1:-}" = "--update" ]; then update=1; shift; fi
bin=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
ctl="$bin/orlavoctl"
dev="$bin/cedevice"

work=$(mktemp -d)
root="$work/device"
cleanup() {
  "$dev" stop "$root" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$out"

"$dev" create "$root" >/dev/null
"$dev" install "$root" --from "$bin" >/dev/null 2>&1
"$dev" set-clock "$root" "2026-03-02 08:00:00" >/dev/null

uids=()
add() { uids+=("$("$ctl" add --device "$root" "$@")"); }
add --once "2026-03-02 08:10:00" --sms '"Anna Berg" <+49 (170) 555-0101>;5550100' --text "Hello"
add --next24h 07:15 --flight-mode on
add --every-days 3 --time 06:45 --start 2026-03-01 --bluetooth discoverable
add --weekly mon,fri --time 08:30 --wifi on
add --weekly tue --time 21:00 --every-weeks 2 --start 2026-03-03 --gprs-off
add --monthly all --nth fourth:tue --time 09:00 --volume vibrate
add --monthly jan,apr,jul,oct --day last --time 12:00 --call-forward on --number 5550199 --reason no-reply --delay 15
add --monthly all --workday 2 --time 10:00 --run '\Windows\tmail.exe' --params "-sync"
add --monthly all --weekend-day last --time 11:00 --volume normal --device-level 2 --ringer-level 4
add --yearly 02-29 --time 07:00 --call-forward off
add --yearly 12-24 --time 18:00 --restart
add --once "2026-03-02 09:00:00" --wifi off --disabled
"$ctl" skip --device "$root" --uid "${uids[3]}" >/dev/null

at="2026-03-02 08:00:00"
"$ctl" list --device "$root" --json | jq -S 'map(del(.startDate))' >"$out/list.json"
"$ctl" active --device "$root" --at "$at" --json | jq -S . >"$out/active.json"
for uid in "${uids[@]}"; do
  "$ctl" next --device "$root" --uid "$uid" --at "$at" --count 6 --json | jq -S -c .
done >"$out/next.jsonl"
"$dev" notifications "$root" --json | jq -S 'map(del(.handle))' >"$out/notifications.json"

# Fire the once SMS: the service started, the clock set just before it.
"$dev" start "$root" >/dev/null
"$dev" set-clock "$root" "2026-03-02 08:09:58" >/dev/null
for _ in $(seq 600); do
  "$dev" log "$root" --json | jq -e 'any(.[]; .kind == "sms")' >/dev/null && break
  sleep 0.1
done
"$dev" stop "$root" >/dev/null
"$dev" log "$root" --json |
  jq -S '[.[] | select(.kind == "sms" or (.kind == "notification" and (.arguments | test("/ID="))))
          | del(.time)]' >"$out/log.json"

if [ "$update" = 1 ]; then
  mkdir -p "$here/expected"
  cp "$out"/*.json* "$here/expected/"
  echo "golden: expected outputs written to $here/expected"
  exit 0
fi
status=0
for f in list.json active.json next.jsonl notifications.json log.json; do
  if ! diff -u "$here/expected/$f" "$out/$f"; then
    echo "golden: $f differs from the expected output" >&2
    status=1
  fi
done
exit $status
