#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need, and only those missing,
# so that a fresh clone needs nothing by hand (Qt 6 and a font for the editor, Xvfb for its
# screenshots, libical for orlavoctl's calendar export and Debian's Python iCalendar reader that
# checks it). Pass "bench" or "fuzz" for the extra packages of those jobs.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libsqlite3-dev libsodium-dev nlohmann-json3-dev libcli11-dev jq
          qt6-base-dev qt6-svg-dev libgl-dev fonts-dejavu-core xvfb xauth
          libhowardhinnant-date-dev tzdata libical-dev
          python3-icalendar python3-recurring-ical-events)
for extra in "$@"; do
  case "$extra" in
    bench) ;;  # its libical-dev is in the base set
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    *) echo "install-deps: unknown extra '$extra' (known: bench, fuzz)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
