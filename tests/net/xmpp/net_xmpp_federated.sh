#!/usr/bin/env bash
# Two servers, two domains: alice@a.test on 127.0.0.2 plays bob@b.test on
# 127.0.0.3, each signed in to its own server, and the servers carry the
# match between them. They find each other in a hosts file of the test's own,
# so no name is looked up outside the machine, and take each other only with
# a certificate of the test's one CA.
# Usage: net_xmpp_federated.sh KESTAMO_SIM
set -uo pipefail
sim="$1"
source "$(dirname "${BASH_SOURCE[0]}")/xmpp_common.sh"
trap 'prosody_stop "$dir/a" 2>/dev/null; prosody_stop "$dir/b" 2>/dev/null; cleanup' EXIT

# The s2s port is the standard one on each server's own address.
for ip in 127.0.0.2 127.0.0.3; do
  ss -Hltn "src $ip:5269" 2>/dev/null | grep -q . && { echo "SKIP: $ip:5269 is taken"; exit 77; }
done
prosody_ca "$dir/ca" || fail "no CA"
printf '127.0.0.2 a.test conference.a.test\n127.0.0.3 b.test conference.b.test\n' >"$dir/hosts"
mkdir -p "$dir/a" "$dir/b"
PROSODY_CA="$dir/ca" PROSODY_HOSTS="$dir/hosts" prosody_start "$dir/a" a.test 127.0.0.2 || fail "a.test did not start"
PROSODY_CA="$dir/ca" PROSODY_HOSTS="$dir/hosts" prosody_start "$dir/b" b.test 127.0.0.3 || fail "b.test did not start"
prosody_account "$dir/a" alice "pw-a-$RANDOM" || fail "no account alice@a.test"
prosody_account "$dir/b" bob "pw-b-$RANDOM" || fail "no account bob@b.test"

"$sim" net host --xmpp alice@a.test --password-file "$dir/a/alice.password" --server "127.0.0.2:$(cat "$dir/a/port")" \
  --ca "$dir/ca/ca.pem" --opponent bob@b.test --format pairs --shots 5 --data "$dir/alice" \
  >"$dir/alice.out" 2>"$dir/alice.err" &
alice=$!
pids+=("$alice")
wait_line '^jid=' "$dir/alice.out" || fail "alice did not get online"
"$sim" net join --xmpp bob@b.test --password-file "$dir/b/bob.password" --server "127.0.0.3:$(cat "$dir/b/port")" \
  --ca "$dir/ca/ca.pem" --opponent alice@a.test --data "$dir/bob" >"$dir/bob.out" 2>"$dir/bob.err" &
bob=$!
pids+=("$bob")
wait_for "$alice" 120 || fail "alice@a.test did not end agreed"
wait_for "$bob" 30 || fail "bob@b.test did not end agreed"
[ "$(line digest "$dir/alice.out")" = "$(line digest "$dir/bob.out")" ] || fail "the digests differ"
[ "$(line record "$dir/alice.out")" = agreed ] && [ "$(line record "$dir/bob.out")" = agreed ] ||
  fail "the records do not both hold the match agreed"
grep -q "b.test" "$dir/a/prosody.log" || fail "a.test's log names no link to b.test"
echo "ok: alice@a.test and bob@b.test played through two servers, agreed $(line shots1 "$dir/alice.out")-$(line shots2 "$dir/alice.out")"
