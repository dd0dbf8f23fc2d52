#!/bin/bash
# keyring_test.sh PROGRAM no-bus|empty-bus: the keyring test with no session
# bus at all, or on a session bus of its own (a dbus-daemon on a socket in a
# temporary folder, with no services to start) where no keyring daemon
# answers. Never the desktop's own bus or keyring.
set -u
program="$1"
mode="$2"
dir="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

case "$mode" in
  no-bus)
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-bus-here"
    ;;
  empty-bus)
    command -v dbus-daemon >/dev/null || { echo "SKIP: dbus-daemon is not installed"; exit 77; }
    cat >"$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$dir/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile >"$dir/bus.log" 2>&1 &
    pid=$!
    for _ in $(seq 100); do
      [ -S "$dir/bus" ] && break
      kill -0 "$pid" 2>/dev/null || { cat "$dir/bus.log"; echo "dbus-daemon did not start" >&2; exit 1; }
      sleep 0.05
    done
    [ -S "$dir/bus" ] || { echo "dbus-daemon made no socket" >&2; exit 1; }
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus"
    ;;
  *)
    echo "usage: keyring_test.sh PROGRAM no-bus|empty-bus" >&2
    exit 2
    ;;
esac
unset DBUS_SYSTEM_BUS_ADDRESS
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/no-system-bus-here"
# Shorter than ctest's TIMEOUT, so this script always lives to end its bus.
timeout 100 "$program"
