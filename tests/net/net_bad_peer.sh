#!/usr/bin/env bash
# A peer that sends what it must not: the host says why, keeps no result,
# and before a match has begun stays open for a good joiner.
set -uo pipefail
sim="$1"
rogue="$2"
. "$(dirname "$0")/net_common.sh"

# At the door: refused, and the host goes on to play a good joiner.
start_host door --format singles --shots 3
for mode in garbage-hello oversized-hello; do
  "$rogue" "$port" "$code" "$mode" >"$dir/$mode.out" || fail "$mode: $(cat "$dir/$mode.out")"
done
grep -q "refused: not a CBOR message" "$dir/garbage-hello.out" || fail "garbage-hello: $(cat "$dir/garbage-hello.out")"
grep -q "refused: a frame of 1048576 bytes, over the cap of 65536" "$dir/oversized-hello.out" ||
  fail "oversized-hello: $(cat "$dir/oversized-hello.out")"
# Wrong codes from 127.0.0.2 for 3 s: a few are judged, the rest wait, and
# the host says so once; the joiner from 127.0.0.1 is not kept out.
"$rogue" "$port" "$code" guess 3 1 >"$dir/guess.out" || fail "guess: $(cat "$dir/guess.out")"
judged="$(sed -n 's/^ *\([0-9]*\)  Wrong join code$/\1/p' "$dir/guess.out")"
[ "${judged:-0}" -le 7 ] || fail "guess: $(cat "$dir/guess.out")"
grep -q "Too many wrong join codes from this address" "$dir/guess.out" || fail "guess: $(cat "$dir/guess.out")"
[ "$(grep -c "is guessing the join code" "$dir/door.err")" = 1 ] || fail "the host did not tell of the guessing once"
"$sim" net join --host 127.0.0.1 --port "$port" --code "$code" >"$dir/good.out" 2>"$dir/good.err" ||
  fail "a good joiner after the bad ones"
wait_for "$host_pid" 30 || fail "the host after the bad ones"

# In the match: the host stops it with the reason and keeps no result.
while read -r mode reason; do
  start_host "$mode" --format pairs --shots 5
  "$rogue" "$port" "$code" "$mode" >"$dir/$mode.rogue" || fail "$mode: the rogue got no answer"
  wait_for "$host_pid" 30 && fail "$mode: the host ended agreed"
  grep -qF "$reason" "$dir/$mode.err" || fail "$mode: host said $(tail -n 1 "$dir/$mode.err")"
  [ "$mode" = digest ] || grep -qF "stopped: " "$dir/$mode.rogue" || fail "$mode: $(cat "$dir/$mode.rogue")"
done <<'CASES'
garbage Stopped the match: the other side sent not a CBOR message
garbage-chatty Stopped the match: the other side sent not a CBOR message
oversized Stopped the match: the other side sent a frame of 2147483647 bytes, over the cap of 65536
unknown Stopped the match: the other side sent an unknown message type
weight Stopped the match: the other side sent delivery: 'weight' must be a whole number from 1 to 50
huge-aim Stopped the match: the other side sent delivery: a whole number that does not fit in 64 bits
outofturn Stopped the match: the other side sent a delivery out of turn: side 1 is due
seq Stopped the match: the other side sent a wrong sequence number
digest The two games disagree at end 1, bowl
unreadable-chat Stopped the match: the other side sent an unknown message type
flood Stopped the match: the other side sent more than 2000 frames or 1024 KiB in a second
nodigest Stopped the match: the other side sent a delivery before its digest of bowl 1
disagree-early The other side broke the match off, claiming the two games disagree where every digest agreed here
CASES
file="$(ls "$dir/data"/network-disagreement-*-side1.txt 2>/dev/null | head -n 1)"
[ -n "$file" ] || fail "no file of the disagreement"
grep -q "^The other side:" "$file" || fail "the file lacks the other state"
grep -qF 'jack ?[2J? caf??' "$file" || fail "the other side's state is not in the file as plain text"
LC_ALL=C grep -q '[^[:print:]]' "$file" && fail "the file holds more than printable ASCII and line ends"

# A match played to its end whose last digest never came: no result is kept.
start_host nolastdigest --format singles --shots 1
"$rogue" "$port" "$code" nolastdigest >"$dir/nolastdigest.rogue" || fail "nolastdigest: $(cat "$dir/nolastdigest.rogue")"
wait_for "$host_pid" 30 && fail "nolastdigest: the host ended agreed"
grep -qF "Stopped the match: the other side sent a result before its digest of bowl" "$dir/nolastdigest.err" ||
  fail "nolastdigest: host said $(tail -n 1 "$dir/nolastdigest.err")"

# A second link with the right token claims more deliveries than were played.
start_host held --format pairs --shots 5
"$rogue" "$port" "$code" held >"$dir/held.rogue" || fail "held: $(cat "$dir/held.rogue")"
grep -qF "refused: The joiner holds 99999 deliveries; the host has played" "$dir/held.rogue" ||
  fail "held: $(cat "$dir/held.rogue")"
kill "$host_pid"
echo "bad peers were stopped with their reasons"
