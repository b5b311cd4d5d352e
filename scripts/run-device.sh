#!/usr/bin/env bash
# `make run`: for now builds and shows what the tools do; the device and the editor join later.
set -euo pipefail
build=${1:-build}
echo "Built into $build/bin:"
ls "$build/bin"
