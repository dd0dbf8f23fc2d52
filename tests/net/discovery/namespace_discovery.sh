#!/usr/bin/env bash
# Announces and browses games through a real avahi-daemon, inside network,
# mount and PID namespaces of the test's own: the network has only loopback,
# so no packet leaves the machine, and the daemon's bus, pid file and
# runtime folder are private. Skipped (77) where the tools or the rights to
# make namespaces are missing.
# Usage: namespace_discovery.sh PROGRAM
set -uo pipefail
PATH="$PATH:/usr/sbin:/sbin"

if [ "${1:-}" != "--inside" ]; then
  program="$1"
  skip() { echo "skipped: $*"; exit 77; }
  [ "$(id -u)" -eq 0 ] || skip "making network namespaces needs root"
  for tool in unshare ip mount dbus-daemon dbus-send avahi-daemon timeout; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
  unshare --net --mount --pid --fork true 2>/dev/null || skip "unshare cannot make namespaces here"
  work="$(mktemp -d "${TMPDIR:-/tmp}/kestamo-discovery.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  # The namespaces' first process is their init: when it goes, the kernel
  # ends everything left in them, and --kill-child ends it with unshare.
  timeout --kill-after=10 120 \
    unshare --net --mount --pid --fork --kill-child --mount-proc \
    bash "${BASH_SOURCE[0]}" --inside "$program" "$work"
  exit $?
fi

program="$2"
work="$3"
pids=()
stop_all() {
  local p
  for p in "${pids[@]}"; do
    kill "$p" 2>/dev/null
  done
  for p in "${pids[@]}"; do
    wait "$p" 2>/dev/null
  done
}
trap stop_all EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$work/avahi.log" ] && sed 's/^/avahi-daemon: /' "$work/avahi.log"
  exit 1
}

ip link set lo multicast on up || fail "cannot bring up lo with multicast"
# The daemon's pid file and sockets live under /run: a private one hides the
# machine's and keeps ours off it.
mount -t tmpfs -o mode=0755 kestamo-run /run || fail "cannot mount a private /run"

cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
cat >"$work/avahi-daemon.conf" <<CONF
[server]
host-name=kestamo-test
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
publish-domain=no
publish-aaaa-on-ipv4=no
[reflector]
enable-reflector=no
CONF

dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile --nosyslog >"$work/bus.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -S "$work/bus" ] && break
  sleep 0.1
done
[ -S "$work/bus" ] || fail "the private bus did not start"
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/bus"

avahi-daemon -f "$work/avahi-daemon.conf" --no-drop-root --no-chroot --no-rlimits --no-proc-title \
  >"$work/avahi.log" 2>&1 &
avahi_pid=$!
pids+=("$avahi_pid")
# Running (state 2) once its host name is settled; its log is buffered, so
# the daemon is asked over the bus.
running() {
  dbus-send --system --print-reply --reply-timeout=2000 --dest=org.freedesktop.Avahi / \
    org.freedesktop.Avahi.Server.GetState 2>/dev/null | grep -q "int32 2"
}
for _ in $(seq 100); do
  running && break
  kill -0 "$avahi_pid" 2>/dev/null || break
  sleep 0.1
done
running || fail "avahi-daemon did not start"

KESTAMO_TEST_AVAHI_PID="$avahi_pid" "$program" &
program_pid=$!
pids+=("$program_pid")
wait "$program_pid"
status=$?
[ "$status" -eq 0 ] || fail "$(basename "$program") exited with $status"
echo "discovery in a namespace of its own: passed"
