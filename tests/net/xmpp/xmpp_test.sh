#!/bin/bash
# xmpp_test.sh TEST_PROGRAM [gtest args]: a prosody of our own on 127.0.0.1
# with two accounts, the program against it, and the server ended however
# the program ends. 77 (skipped) where prosody is not installed.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=prosody_env.sh
source "$here/prosody_env.sh"
prosody_available || { echo "SKIP: prosody, prosodyctl or openssl is not installed"; exit 77; }
program="$1"
shift

dir="$(mktemp -d)"
trap 'prosody_cleanup "$dir"' EXIT
trap 'exit 1' INT TERM

prosody_start "$dir" kestamo.test || { tail -n 20 "$dir/prosody.log" 2>/dev/null; exit 1; }
for user in alice bob; do
  prosody_account "$dir" "$user" "$(openssl rand -hex 12)" || exit 1
done
# Told by openssl, not worked out the way the program under test does it.
openssl x509 -in "$dir/server.pem" -noout -fingerprint -sha256 | sed 's/^.*=//' >"$dir/server.fingerprint"

# Shorter than ctest's TIMEOUT, so this script always lives to end prosody.
KESTAMO_XMPP_DIR="$dir" timeout 150 "$program" "$@"
rc=$?
if [ "$rc" -ne 0 ]; then
  echo "--- prosody.log (last lines)"
  tail -n 30 "$dir/prosody.log"
fi
exit "$rc"
