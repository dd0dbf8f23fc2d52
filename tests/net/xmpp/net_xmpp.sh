#!/usr/bin/env bash
# Network matches over XMPP, through a prosody of the test's own on
# 127.0.0.1: two kestamo-sim play a whole pairs match as two accounts and
# both records hold it agreed, and a third account watches it to the end; an
# account never invited is not heard; and every way of not getting online
# says why in one line.
# Usage: net_xmpp.sh KESTAMO_SIM XMPP_STRANGER
set -uo pipefail
sim="$1"
stranger="$2"
source "$(dirname "${BASH_SOURCE[0]}")/xmpp_common.sh"
trap 'prosody_stop "$dir/server" 2>/dev/null; cleanup' EXIT

domain=kestamo.test
mkdir -p "$dir/server"
prosody_start "$dir/server" "$domain" || fail "prosody did not start"
xport="$(cat "$dir/server/port")"
ca="$dir/server/ca.pem"
for who in alice bob carol dave; do
  prosody_account "$dir/server" "$who" "pw-$who-$RANDOM" || fail "no account for $who"
done
acct() { echo "--xmpp $1@$domain --password-file $dir/server/$1.password --server 127.0.0.1:$xport"; }

# --- A whole pairs match, each side keeping it in its record.
# shellcheck disable=SC2046
"$sim" net host $(acct alice) --ca "$ca" --opponent "bob@$domain" --format pairs --shots 5 --pace 40 \
  --watchers yes --data "$dir/alice" >"$dir/alice.out" 2>"$dir/alice.err" &
alice=$!
pids+=("$alice")
wait_line '^jid=' "$dir/alice.out" || fail "alice did not get online"
# shellcheck disable=SC2046
"$sim" net join $(acct bob) --ca "$ca" --opponent "alice@$domain" --pace 40 --data "$dir/bob" \
  >"$dir/bob.out" 2>"$dir/bob.err" &
bob=$!
pids+=("$bob")
# Dave asks to watch, and is sent the match so far and every bowl.
# shellcheck disable=SC2046
"$sim" net watch $(acct dave) --ca "$ca" --opponent "alice@$domain" --name Dave >"$dir/dave.out" 2>"$dir/dave.err" &
dave=$!
pids+=("$dave")
# An account that was never invited sends frames to the host as if it
# played, once the match is on: the match never sees them.
alice_jid="$(line jid "$dir/alice.out")"
wait_line 'The match begins' "$dir/alice.err" || fail "the match did not begin"
"$stranger" "carol@$domain" "$dir/server/carol.password" "127.0.0.1:$xport" "$ca" "$alice_jid" 30 \
  >"$dir/carol.out" 2>"$dir/carol.err" || fail "carol could not send her frames"

wait_for "$alice" 120 || fail "alice's side did not end agreed"
wait_for "$bob" 30 || fail "bob's side did not end agreed"
wait_for "$dave" 30 || fail "dave did not watch the match to its agreed end"
[ "$(line digest "$dir/dave.out")" = "$(line digest "$dir/alice.out")" ] || fail "dave watched another match"
[ "$(line digest "$dir/alice.out")" = "$(line digest "$dir/bob.out")" ] || fail "the digests differ"
[ "$(line record "$dir/alice.out")" = agreed ] || fail "alice's record does not hold the match agreed"
[ "$(line record "$dir/bob.out")" = agreed ] || fail "bob's record does not hold the match agreed"
for side in alice bob; do
  sqlite3 "$dir/$side/matches.sqlite" \
    "select m.mode, m.format, m.agreement, length(l.match_file) > 0 from matches m join logs l on l.match_id = m.id" |
    grep -qx 'network|pairs|agreed|1' || fail "$side's record row is not a network pairs match, agreed, with its log"
done
[ "$(line dropped "$dir/alice.out")" -ge 30 ] || fail "carol's frames were not all dropped"
echo "ok: a pairs match over XMPP ended agreed, $(line shots1 "$dir/alice.out")-$(line shots2 "$dir/alice.out")"

# --- Not getting online, each said in one line.
# shellcheck disable=SC2046
check_refused() {
  local name="$1" want="$2"
  shift 2
  "$sim" net host "$@" --opponent "bob@$domain" >"$dir/$name.out" 2>"$dir/$name.err" &
  local p=$!
  pids+=("$p")
  if wait_for "$p" 30; then fail "$name: got online"; fi
  grep -q "$want" "$dir/$name.err" || fail "$name: not told '$want'"
  echo "ok: $name: $(grep -m1 'kestamo-sim net:' "$dir/$name.err")"
}
printf 'not-the-password\n' >"$dir/wrong.password"
chmod 600 "$dir/wrong.password"
check_refused wrong-password "password" --xmpp "alice@$domain" --password-file "$dir/wrong.password" \
  --server "127.0.0.1:$xport" --ca "$ca"
check_refused no-such-account "password" --xmpp "nobody@$domain" --password-file "$dir/wrong.password" \
  --server "127.0.0.1:$xport" --ca "$ca"
check_refused untrusted "not trusted" $(acct alice)
fp="$(line fingerprint "$dir/untrusted.out")"
[ -n "$fp" ] || fail "the refused certificate's fingerprint was not printed"
free="$(_prosody_free_port 127.0.0.1)"
check_refused server-down "Nothing is listening" --xmpp "alice@$domain" --password-file "$dir/server/alice.password" \
  --server "127.0.0.1:$free" --ca "$ca"
chmod 644 "$dir/wrong.password"
check_refused open-password-file "only you can read" --xmpp "alice@$domain" --password-file "$dir/wrong.password" \
  --server "127.0.0.1:$xport" --ca "$ca"

# --- The certificate refused above, once its fingerprint is accepted.
# shellcheck disable=SC2046
"$sim" net host $(acct alice) --trust "$fp" --opponent "bob@$domain" >"$dir/trusted.out" 2>"$dir/trusted.err" &
trusted=$!
pids+=("$trusted")
wait_line '^jid=' "$dir/trusted.out" || fail "the trusted fingerprint did not let alice in"
echo "ok: the certificate is taken once its fingerprint is trusted"
# That host takes no watchers, and says so in the door's own words.
# shellcheck disable=SC2046
"$sim" net watch $(acct dave) --ca "$ca" --opponent "alice@$domain" >"$dir/refused.out" 2>"$dir/refused.err" &&
  fail "a watcher got in where none are allowed"
grep -q "The host refused: The host does not allow watchers" "$dir/refused.err" ||
  fail "the refused watcher was not told why: $(cat "$dir/refused.err")"
kill "$trusted"
echo "ok: a watcher is refused in the door's words where watchers are not allowed"
echo "ok: every XMPP check passed"
