#!/usr/bin/env bash
# Two kestamo-sim net processes on 127.0.0.1 with a proxy between them that
# harms the link in one way a match: each match ends agreed, or both sides
# stop with the reason that fits the harm. Prints the figures of what the
# proxy did.
set -uo pipefail
sim="$1"
proxy="$2"
. "$(dirname "$0")/net_common.sh"

# The peers find a quiet link out after 1 s instead of 6 and try a lost one
# again after 0.2 s instead of 1; the stall outlasts that silence as it
# outlasts the usual one.
times=(--heartbeat-ms 300 --lost-after-ms 1000 --retry-after-ms 200)
stall_ms=2000

# One match through the proxy; its own data folder, as the matches are
# played side by side.
one_case() {
  local mode="$1" format="$2" shots="$3" figure="$4" expect="$5" seed="$6"
  local data_dir="$dir/$mode-data"
  start_host "$mode-host" --format "$format" --shots "$shots" --computer 12 --abandon-after 30 "${times[@]}"
  "$proxy" "$port" "$mode" "$seed" 90 "$stall_ms" >"$dir/$mode-proxy.out" 2>"$dir/$mode-proxy.err" &
  proxy_pid=$!
  pids+=("$proxy_pid")
  wait_line '^port=' "$dir/$mode-proxy.out"
  proxy_port="$(line port "$dir/$mode-proxy.out")"
  [ -n "$proxy_port" ] || fail "$mode: the proxy printed no port"
  "$sim" net join --host 127.0.0.1 --port "$proxy_port" --code "$code" --computer 5 --abandon-after 30 "${times[@]}" \
    --data "$data_dir" >"$dir/$mode-join.out" 2>"$dir/$mode-join.err" &
  join_pid=$!
  pids+=("$join_pid")
  wait_for "$join_pid" 60
  join_rc=$?
  wait_for "$host_pid" 30
  host_rc=$?
  kill -TERM "$proxy_pid"
  wait_for "$proxy_pid" 10 || fail "$mode: the proxy failed"
  [ "$(line "$figure" "$dir/$mode-proxy.out")" -ge 1 ] || fail "$mode: the proxy did no harm ($figure=0)"
  if [ "$expect" = agreed ]; then
    [ "$join_rc" = 0 ] || fail "$mode: the joiner did not end agreed"
    [ "$host_rc" = 0 ] || fail "$mode: the host did not end agreed"
    for k in shots1 shots2 digest; do
      [ "$(line $k "$dir/$mode-host.out")" = "$(line $k "$dir/$mode-join.out")" ] || fail "$mode: $k differs"
    done
    [ "$(line shots1 "$dir/$mode-host.out")" -ge "$shots" ] || [ "$(line shots2 "$dir/$mode-host.out")" -ge "$shots" ] ||
      fail "$mode: nobody reached $shots"
    case "$mode" in
      drop | cut | stall)
        [ "$(line resumes "$dir/$mode-join.out")" -ge 1 ] || fail "$mode: no resume"
        [ "$(line links "$dir/$mode-proxy.out")" -gt "$(line dropped "$dir/$mode-proxy.out")" ] ||
          fail "$mode: the joiner did not come back after every drop"
        ;;
    esac
    echo agreed >"$dir/$mode.result"
  else
    [ "$join_rc" != 0 ] && [ "$host_rc" != 0 ] || fail "$mode: a side ended agreed"
    grep -qF "${expect#*|}" "$dir/$mode-host.err" || fail "$mode: host said $(tail -n 1 "$dir/$mode-host.err")"
    grep -qF "${expect%%|*}" "$dir/$mode-join.err" || fail "$mode: joiner said $(tail -n 1 "$dir/$mode-join.err")"
    echo stopped >"$dir/$mode.result"
  fi
}

# MODE FORMAT SHOTS FIGURE EXPECT: FIGURE is the proxy's count that must not
# be 0; EXPECT is "agreed", or the words both sides' last line holds
# ("JOINER'S|HOST'S" where they differ: only the side whose digest came
# corrupted saw one differ, and the other believes no claim it cannot check).
matches=0
while read -r mode format shots figure expect; do
  matches=$((matches + 1))
  apart "$mode" one_case "$mode" "$format" "$shots" "$figure" "$expect" "$matches"
done <<'CASES'
drop pairs 7 dropped agreed
cut triples 7 cut agreed
delay singles 5 delayed agreed
stall singles 5 delayed agreed
duplicate fours 5 duplicated agreed
split pairs 5 split agreed
reorder singles 5 reordered agreed
corrupt pairs 5 corrupted The two games disagree at end|The other side broke the match off, claiming the two games disagree
dup-commit singles 5 duplicated a commit message out of place
drop-hello singles 5 dropped agreed
CASES
together || exit 1

declare -A total
for out in "$dir"/*-proxy.out; do
  for k in links dropped cut delayed duplicated split reordered corrupted; do
    total[$k]=$((${total[$k]:-0} + $(line "$k" "$out")))
  done
done
agreed=$(cat "$dir"/*.result | grep -c '^agreed$')
stopped=$(cat "$dir"/*.result | grep -c '^stopped$')
[ $((agreed + stopped)) = "$matches" ] || fail "$((agreed + stopped)) of $matches matches gave a result"

echo "fault figures: links dropped=${total[dropped]} (of them frames cut short=${total[cut]})," \
  "frames delayed=${total[delayed]} duplicated=${total[duplicated]} split=${total[split]}" \
  "reordered=${total[reordered]} corrupted=${total[corrupted]};" \
  "matches ended agreed=$agreed, stopped with the right reason=$stopped, of $matches"
