#!/usr/bin/env bash
# Two kestamo-sim net processes on 127.0.0.1 play whole matches and agree.
set -uo pipefail
sim="$1"
. "$(dirname "$0")/net_common.sh"

# Hosts named in other scripts, and with a space typed at the end: the name
# is trimmed, kept in the log as UTF-8, and the log replays.
declare -A host_name=([singles]="Zoë" [pairs]="Bob " [triples]="José María" [fours]="Host")
declare -A kept_name=([singles]="Zoë" [pairs]="Bob" [triples]="José María" [fours]="Host")
for format in singles pairs triples fours; do
  start_host "$format-host" --format "$format" --shots 7 --computer 12 --log "$dir/$format-host.kestamo-match" \
    --data "$dir/host-data" --name "${host_name[$format]}"
  join_play=(--computer 5)
  # A person's aims, and one only the computer bowls.
  [ "$format" = pairs ] && join_play=(--deliveries 24:30,30:-45,18:15,26:-197)
  "$sim" net join --host 127.0.0.1 --port "$port" --code "$code" "${join_play[@]}" --data "$dir/data" \
    --log "$dir/$format-join.kestamo-match" >"$dir/$format-join.out" 2>"$dir/$format-join.err" &
  join_pid=$!
  pids+=("$join_pid")
  wait_for "$join_pid" 120 || fail "$format: the joiner did not end agreed"
  wait_for "$host_pid" 30 || fail "$format: the host did not end agreed"
  for k in shots1 shots2 digest; do
    [ "$(line $k "$dir/$format-host.out")" = "$(line $k "$dir/$format-join.out")" ] || fail "$format: $k differs"
  done
  [ "$(line shots1 "$dir/$format-host.out")" -ge 7 ] || [ "$(line shots2 "$dir/$format-host.out")" -ge 7 ] ||
    fail "$format: nobody reached 7"
  # The log each side keeps replays on the rules to the same score.
  "$sim" replay "$dir/$format-join.kestamo-match" >"$dir/replay.out" || fail "$format: the log does not replay"
  [ "$(line shots1 "$dir/replay.out")" = "$(line shots1 "$dir/$format-host.out").00" ] || fail "$format: replayed score"
  cmp -s "$dir/$format-host.kestamo-match" "$dir/$format-join.kestamo-match" || fail "$format: the two logs differ"
  [ "$(sed -n 's/^side 1 code [0-9]* colour [0-9]* name //p' "$dir/$format-host.kestamo-match")" = "${kept_name[$format]}" ] ||
    fail "$format: the host's name in the log: $(grep '^side 1' "$dir/$format-host.kestamo-match")"
  [ "$(line record "$dir/$format-host.out")" = agreed ] || fail "$format: the host kept no agreed match"
  [ "$(line record "$dir/$format-join.out")" = agreed ] || fail "$format: the joiner kept no agreed match"
done
# Both records hold the four matches as agreed, network, with their logs.
for side in host-data data; do
  kept=$(sqlite3 "$dir/$side/matches.sqlite" \
    "SELECT count(*) FROM matches JOIN logs ON logs.match_id = matches.id WHERE mode = 'network' AND agreement = 'agreed'")
  [ "$kept" = 4 ] || fail "$side: $kept agreed network matches kept, not 4"
done

# The two kill-and-restart matches are paced so that each is killed in the
# middle of an end; they share nothing, so they are played side by side.
joiner_killed() {
  # Refused at the door: a wrong code, and anyone while a match is on.
  start_host busy --format triples --shots 11 --pace 80 --session "$dir/host.session"
  "$sim" net join --host 127.0.0.1 --port "$port" --code AAAAAA >"$dir/wrong.out" 2>"$dir/wrong.err" &&
    fail "a wrong code joined"
  grep -q "The host refused: Wrong join code" "$dir/wrong.err" || fail "wrong code: $(cat "$dir/wrong.err")"

  # The joiner is killed in the middle of an end and started again with its session.
  "$sim" net join --host 127.0.0.1 --port "$port" --code "$code" --pace 80 --session "$dir/join.session" \
    >"$dir/join1.out" 2>"$dir/join1.err" &
  join_pid=$!
  pids+=("$join_pid")
  for _ in $(seq 100); do
    [ -s "$dir/join.session" ] && [ "$(stat -c %a "$dir/join.session")" = 600 ] && break
    sleep 0.1
  done
  "$sim" net join --host 127.0.0.1 --port "$port" --code "$code" >"$dir/third.out" 2>"$dir/third.err" &&
    fail "a third side joined"
  grep -q "The host refused: The host is already playing" "$dir/third.err" || fail "third: $(cat "$dir/third.err")"
  sleep 1
  # Two ends at least, at 80 ms a bowl: the match is still on.
  kill -0 "$join_pid" 2>/dev/null || fail "the match was over before the joiner was killed"
  kill -9 "$join_pid"
  wait "$join_pid" 2>/dev/null
  sleep 1
  "$sim" net join --session "$dir/join.session" --pace 5 >"$dir/join2.out" 2>"$dir/join2.err" &
  join_pid=$!
  pids+=("$join_pid")
  wait_for "$join_pid" 120 || fail "the restarted joiner did not end agreed"
  wait_for "$host_pid" 30 || fail "the host did not end agreed after the restart"
  [ "$(line digest "$dir/busy.out")" = "$(line digest "$dir/join2.out")" ] || fail "digests differ after the restart"
  [ "$(line resumes "$dir/join2.out")" -ge 1 ] || fail "the restarted joiner did not resume"
  [ ! -e "$dir/join.session" ] || fail "a finished match left its session"
}

host_killed() {
  # The host is killed in the middle of an end and started again with its session:
  # it listens on the same port and the joiner finds it there.
  start_host hostkill --format pairs --shots 11 --pace 60 --session "$dir/hostkill.session"
  first_port="$port"
  first_code="$code"
  "$sim" net join --host 127.0.0.1 --port "$port" --code "$code" --pace 60 >"$dir/hostkill-join.out" \
    2>"$dir/hostkill-join.err" &
  join_pid=$!
  pids+=("$join_pid")
  wait_line "The match begins" "$dir/hostkill-join.err"
  sleep 1
  kill -0 "$host_pid" 2>/dev/null || fail "the match was over before the host was killed"
  kill -9 "$host_pid"
  wait "$host_pid" 2>/dev/null
  sleep 1
  start_host hostkill2 --session "$dir/hostkill.session" --pace 5
  [ "$port" = "$first_port" ] && [ "$code" = "$first_code" ] || fail "the restarted host moved to $port $code"
  wait_for "$join_pid" 120 || fail "the joiner did not end agreed after the host's restart"
  wait_for "$host_pid" 30 || fail "the restarted host did not end agreed"
  [ "$(line digest "$dir/hostkill2.out")" = "$(line digest "$dir/hostkill-join.out")" ] ||
    fail "digests differ after the host's restart"
  [ "$(line resumes "$dir/hostkill2.out")" -ge 1 ] || fail "the restarted host did not resume"
  [ ! -e "$dir/hostkill.session" ] || fail "a finished match left the host's session"
}

apart joiner-killed joiner_killed
apart host-killed host_killed
together || exit 1
echo "whole matches agreed in every format; a restarted joiner and a restarted host resumed"
