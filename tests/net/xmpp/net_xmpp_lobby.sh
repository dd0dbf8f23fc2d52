#!/usr/bin/env bash
# A room as the lobby: alice shows her open game in kestamo@conference; bob,
# naming nobody, joins the first game he sees there, and cy watches it from
# the room too. The match ends agreed for all three.
# Usage: net_xmpp_lobby.sh KESTAMO_SIM
set -uo pipefail
sim="$1"
source "$(dirname "${BASH_SOURCE[0]}")/xmpp_common.sh"
trap 'prosody_stop "$dir/server" 2>/dev/null; cleanup' EXIT

domain=kestamo.test
room="kestamo@conference.$domain"
mkdir -p "$dir/server"
prosody_start "$dir/server" "$domain" || fail "prosody did not start"
for who in alice bob cy; do
  prosody_account "$dir/server" "$who" "pw-$who-$RANDOM" || fail "no account for $who"
done
acct() {
  echo "--xmpp $1@$domain --password-file $dir/server/$1.password --server 127.0.0.1:$(cat "$dir/server/port")" \
    "--ca $dir/server/ca.pem --room $room"
}

# shellcheck disable=SC2046
"$sim" net host $(acct alice) --name Alice --format triples --shots 5 --pace 30 --watchers yes \
  >"$dir/alice.out" 2>"$dir/alice.err" &
alice=$!
pids+=("$alice")
wait_line '^jid=' "$dir/alice.out" || fail "alice did not get online"
# shellcheck disable=SC2046
"$sim" net join $(acct bob) --name Bob --pace 30 >"$dir/bob.out" 2>"$dir/bob.err" &
bob=$!
pids+=("$bob")
wait_line 'The match begins' "$dir/bob.err" || fail "bob found no game in the room"
# shellcheck disable=SC2046
"$sim" net watch $(acct cy) --name Cy >"$dir/cy.out" 2>"$dir/cy.err" &
cy=$!
pids+=("$cy")
wait_for "$alice" 120 || fail "alice did not end agreed"
wait_for "$bob" 30 || fail "bob did not end agreed"
wait_for "$cy" 30 || fail "cy did not watch the match to its agreed end"
digest="$(line digest "$dir/alice.out")"
[ "$(line digest "$dir/bob.out")" = "$digest" ] && [ "$(line digest "$dir/cy.out")" = "$digest" ] ||
  fail "the three did not end on one digest"
grep -q "Alice's match" "$dir/cy.err" || fail "cy was not told whose match she watched"
echo "ok: a game shown in the room was joined and watched from there, agreed $(line shots1 "$dir/alice.out")-$(line shots2 "$dir/alice.out")"
