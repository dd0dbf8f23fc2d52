#!/bin/bash
# xmpp_test.sh TEST_PROGRAM [gtest args]: a prosody of our own on 127.0.0.1
# with two accounts, a second one where anyone may create an account, the
# program against them, and the servers ended however the program ends. 77 (skipped) where prosody is not installed.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=prosody_env.sh
source "$here/prosody_env.sh"
prosody_available || { echo "SKIP: prosody, prosodyctl or openssl is not installed"; exit 77; }
program="$1"
shift

dir="$(mktemp -d)"
open="$(mktemp -d)"
trap 'prosody_cleanup "$dir"; prosody_cleanup "$open"' EXIT
trap 'exit 1' INT TERM

prosody_start "$dir" kestamo.test || { tail -n 20 "$dir/prosody.log" 2>/dev/null; exit 1; }
for user in alice bob carol; do
  prosody_account "$dir" "$user" "$(openssl rand -hex 12)" || exit 1
done
# A second server, where anyone may create an account.
PROSODY_REGISTRATION=1 prosody_start "$open" open.test || { tail -n 20 "$open/prosody.log" 2>/dev/null; exit 1; }
# Told by openssl, not worked out the way the program under test does it.
for d in "$dir" "$open"; do
  openssl x509 -in "$d/server.pem" -noout -fingerprint -sha256 | sed 's/^.*=//' >"$d/server.fingerprint"
done

# Shorter than ctest's TIMEOUT, so this script always lives to end prosody.
KESTAMO_XMPP_DIR="$dir" KESTAMO_XMPP_OPEN_DIR="$open" timeout "${XMPP_TEST_SECONDS:-150}" "$program" "$@"
rc=$?
if [ "$rc" -ne 0 ]; then
  for d in "$dir" "$open"; do
    echo "--- $(cat "$d/domain")'s prosody.log (last lines)"
    tail -n 30 "$d/prosody.log"
  done
fi
exit "$rc"
