#!/usr/bin/env bash
# A kestamo-sim net watcher on 127.0.0.1 follows a match already on to the
# players' digest, and its chat reaches both players; a host that does not
# allow watchers refuses one.
set -uo pipefail
sim="$1"
. "$(dirname "$0")/net_common.sh"

start_host host --format pairs --shots 7 --computer 12 --pace 40 --watchers yes --chat "Good luck"
"$sim" net join --host 127.0.0.1 --port "$port" --code "$code" --computer 5 --pace 40 --chat "And to you" \
  --data "$dir/data" >"$dir/join.out" 2>"$dir/join.err" &
join_pid=$!
pids+=("$join_pid")
wait_line "The match begins" "$dir/host.err"
sleep 1
kill -0 "$join_pid" 2>/dev/null || fail "the match was over before the watcher came"
"$sim" net watch --host 127.0.0.1 --port "$port" --code "$code" --name Cy --chat "Lovely bowls" \
  >"$dir/watch.out" 2>"$dir/watch.err" &
watch_pid=$!
pids+=("$watch_pid")
wait_for "$watch_pid" 120 || fail "the watcher did not see the match end agreed"
wait_for "$join_pid" 30 || fail "the joiner did not end agreed"
wait_for "$host_pid" 30 || fail "the host did not end agreed"
for k in shots1 shots2 digest; do
  [ "$(line $k "$dir/watch.out")" = "$(line $k "$dir/host.out")" ] || fail "the watcher's $k differs from the host's"
  [ "$(line $k "$dir/watch.out")" = "$(line $k "$dir/join.out")" ] || fail "the watcher's $k differs from the joiner's"
done
grep -qx "chat Guest: And to you" "$dir/host.out" || fail "the host did not see the joiner's line"
grep -qx "chat Host: Good luck" "$dir/join.out" || fail "the joiner did not see the host's line"
for side in host join watch; do
  grep -qx "chat Cy (watching): Lovely bowls" "$dir/$side.out" || fail "$side did not see the watcher's line"
done

# A host that does not allow watchers says so.
start_host closed --format singles --shots 3
"$sim" net watch --host 127.0.0.1 --port "$port" --code "$code" >"$dir/refused.out" 2>"$dir/refused.err" &&
  fail "a watcher came in where watchers are not allowed"
grep -q "The host refused: The host does not allow watchers" "$dir/refused.err" ||
  fail "watchers off: $(cat "$dir/refused.err")"
echo "a watcher that came in mid-match ended on the players' digest; chat reached everyone"
