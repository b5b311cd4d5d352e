#!/usr/bin/env bash
# `make run`: puts the fresh build on the simulated phone in ./device and switches the phone on.
#   1. creates ./device when there is none yet;
#   2. installs the product from the build's bin/ (over an existing installation: an upgrade that
#      keeps the events and settings);
#   3. starts the device service, whose boot runs the boot check from the start-up folder;
#   4. opens the editor when it is built and a display is there.
set -euo pipefail

build=${1:-build}
bin="$build/bin"
device=${ORLAVO_DEVICE:-device}
cedevice="$bin/cedevice"

if [ ! -x "$cedevice" ]; then
  echo "run-device: $cedevice is missing; build first (make build)" >&2
  exit 1
fi

if [ -f "$device/device.db" ] && [ -d "$device/fs" ]; then
  echo "Device: $device (already there)"
elif [ -d "$device" ] && [ -n "$(ls -A "$device")" ]; then
  # ./device also holds the simulated phone's sources, and `cedevice create` wants an empty
  # folder: the device is made beside it and its parts (fs/, device.db, ...) moved in. A device
  # keeps no host path, so it may move.
  made=$(mktemp -d "$(dirname "$device")/.device-XXXXXX")
  trap 'rm -rf "$made"' EXIT
  "$cedevice" create "$made/root" >/dev/null
  for part in "$made/root"/* "$made/root"/.[!.]*; do
    [ -e "$part" ] || continue
    if [ -e "$device/$(basename "$part")" ]; then
      echo "run-device: $device/$(basename "$part") is in the way of the device" >&2
      exit 1
    fi
  done
  for part in "$made/root"/* "$made/root"/.[!.]*; do
    [ -e "$part" ] && mv "$part" "$device/"
  done
  echo "Device: $device (created)"
else
  "$cedevice" create "$device" >/dev/null
  echo "Device: $device (created)"
fi

"$cedevice" install "$device" --from "$bin"

"$cedevice" start "$device"

editor="$device/fs/Program Files/Orlavo/Orlavo.exe"
if [ -x "$editor" ]; then
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    # The editor finds its device from its own place in it; it outlives this script.
    setsid "$editor" >"$device/editor.log" 2>&1 </dev/null &
    echo "Editor: started (output in $device/editor.log)"
  else
    echo "Editor: no display; start it with a display, or without one: xvfb-run -a \"$editor\""
  fi
fi

cat <<HELP

Look at the device (or export CE_DEVICE=$device and leave "$device" and "--device $device" out):
  the phone's clock and state:    $cedevice status $device
  what it will do this week:      $bin/orlavoctl agenda --device $device
  the stored events:              $bin/orlavoctl list --device $device
  what it did, lately:            $cedevice log $device -n 20
  a new event:                    $bin/orlavoctl add --device $device --once "YYYY-MM-DD HH:MM" --sms 5551234 --text Hello
  switch off, reboot, remove:     $cedevice stop|reboot|uninstall $device
HELP
