#!/usr/bin/env bash
# A match over XMPP outlives what breaks under it: the joiner killed in the
# middle of an end and started again from its session, the server itself
# killed in the middle of an end and started again, and both sides'
# connections cut under them (where the kernel lets ss cut a socket), which
# stream management resumes unseen. Each ends agreed.
# Each has a prosody of its own on 127.0.0.1, so they run side by side.
# Usage: net_xmpp_drops.sh KESTAMO_SIM
set -uo pipefail
sim="$1"
source "$(dirname "${BASH_SOURCE[0]}")/xmpp_common.sh"
trap 'for s in "$dir"/*/server; do prosody_stop "$s" 2>/dev/null; done; cleanup' EXIT
domain=kestamo.test

# serve NAME: a prosody in $dir/NAME/server with accounts alice and bob
serve() {
  mkdir -p "$dir/$1/server"
  prosody_start "$dir/$1/server" "$domain" || fail "$1: prosody did not start"
  for who in alice bob; do
    prosody_account "$dir/$1/server" "$who" "pw-$who-$RANDOM" || fail "$1: no account for $who"
  done
}
# side NAME WHO ROLE ARGS...: kestamo-sim as WHO of NAME's server, in the background; sets side_pid
side() {
  local name="$1" who="$2" role="$3" other
  shift 3
  other=$([ "$who" = alice ] && echo bob || echo alice)
  "$sim" net "$role" --xmpp "$who@$domain" --password-file "$dir/$name/server/$who.password" \
    --server "127.0.0.1:$(cat "$dir/$name/server/port")" --ca "$dir/$name/server/ca.pem" \
    --opponent "$other@$domain" --session "$dir/$name/$who.session" "$@" \
    >>"$dir/$name-$who.out" 2>>"$dir/$name-$who.err" &
  side_pid=$!
  pids+=("$side_pid")
}
ended_agreed() {
  local name="$1"
  [ "$(line digest "$dir/$name-alice.out" | tail -1)" = "$(line digest "$dir/$name-bob.out" | tail -1)" ] ||
    fail "$name: the digests differ"
  [ -n "$(line digest "$dir/$name-alice.out" | tail -1)" ] || fail "$name: no digest"
}

# begin NAME FORMAT [SHOTS]: alice hosts and bob joins on NAME's server, paced so that
# two seconds in they are in the middle of an end; sets host and join
begin() {
  local name="$1"
  serve "$name"
  side "$name" alice host --format "$2" --shots "${3:-9}" --pace 60
  host=$side_pid
  wait_line '^jid=' "$dir/$name-alice.out" || fail "$name: alice did not get online"
  side "$name" bob join --pace 60
  join=$side_pid
  wait_line 'The match begins' "$dir/$name-bob.err" || fail "$name: the match did not begin"
  sleep 2
  kill -0 "$join" 2>/dev/null || fail "$name: the match was over before anything broke"
}

joiner_killed() {
  begin joiner triples
  kill -9 "$join"
  wait "$join" 2>/dev/null
  sleep 1
  side joiner bob join --pace 5
  join=$side_pid
  wait_for "$join" 240 || fail "joiner: the restarted joiner did not end agreed"
  wait_for "$host" 30 || fail "joiner: the host did not end agreed"
  ended_agreed joiner
  [ "$(line resumes "$dir/joiner-alice.out")" -ge 1 ] || fail "joiner: the host took no resume"
  echo "ok: the joiner killed mid-end and started again from its session; agreed"
}

server_killed() {
  begin server pairs
  prosody_kill "$dir/server/server"
  sleep 3
  prosody_restart "$dir/server/server" || fail "server: prosody did not start again"
  wait_for "$join" 240 || fail "server: the joiner did not end agreed"
  wait_for "$host" 30 || fail "server: the host did not end agreed"
  ended_agreed server
  [ "$(line resumes "$dir/server-alice.out")" -ge 1 ] || fail "server: the match was not taken up again"
  echo "ok: prosody killed mid-end and started again 3 s later; agreed"
}

connection_cut() {
  # Singles to 9 can be over in two seconds on a quiet machine.
  begin cut singles 21
  local xport before after
  xport="$(cat "$dir/cut/server/port")"
  # Both sides' connections to their server, cut as a network would cut them.
  before="$(ss -Htn "dst 127.0.0.1:$xport" 2>/dev/null | awk '{print $4}' | sort)"
  ss -K dst 127.0.0.1 dport = ":$xport" >/dev/null 2>&1
  after="$(ss -Htn "dst 127.0.0.1:$xport" 2>/dev/null | awk '{print $4}' | sort)"
  if [ -n "$before" ] && [ "$before" = "$after" ]; then
    echo "skip: this kernel does not let ss cut a socket"
    return 0
  fi
  wait_for "$join" 240 || fail "cut: the joiner did not end agreed"
  wait_for "$host" 30 || fail "cut: the host did not end agreed"
  ended_agreed cut
  # The server resumes both streams and the match never notices; on a
  # machine so loaded that a stream comes back later than the links wait,
  # the match takes itself up instead. Either way it ends agreed; which is said.
  if [ "$(line resumes "$dir/cut-alice.out")" = 0 ] && [ "$(line resumes "$dir/cut-bob.out")" = 0 ] &&
    ! grep -q "link is lost" "$dir/cut-alice.err" "$dir/cut-bob.err"; then
    echo "ok: both connections cut mid-end, the streams resumed, and the match never noticed; agreed"
  else
    echo "ok: both connections cut mid-end; a stream came back late and the match took itself up; agreed"
  fi
}

apart joiner joiner_killed
apart server server_killed
apart cut connection_cut
together || exit 1
cat "$dir"/joiner.part "$dir"/server.part "$dir"/cut.part
