#!/usr/bin/env bash
# kestamo-sim challenge as a script would use it: the list, the search, and
# the deliveries it found played back for three stars.
set -euo pipefail
sim="$1"
list="$("$sim" challenge --list)"
[ "$(wc -l <<<"$list")" -eq 12 ] || { echo "FAIL: not twelve challenges"; exit 1; }
if grep -vqE '^id=[a-z-]+ group=[1-4] bowls=[1-9] goal=[A-Z].*\.$' <<<"$list"; then
  echo "FAIL: a line of --list is not id=ID group=G bowls=N goal=TEXT"; exit 1
fi
for id in draw-jack block three; do
  found="$("$sim" challenge --id "$id" --solve)"
  [[ "$found" =~ ^deliveries=([0-9]+:-?[0-9]+,?)+$ ]] || { echo "FAIL: $id: $found"; exit 1; }
  out="$("$sim" challenge --id "$id" --deliveries "${found#deliveries=}")"
  grep -qx 'stars=3' <<<"$out" || { echo "FAIL: $id: $out"; exit 1; }
  grep -qE '^value=' <<<"$out" || { echo "FAIL: $id has no value: $out"; exit 1; }
done
out="$("$sim" challenge --id draw-jack --deliveries 1:15,1:-15)"
grep -qx 'stars=0' <<<"$out" || { echo "FAIL: two dead bowls earned stars: $out"; exit 1; }
# Refusals: an unknown id, a delivery the keys cannot set, the wrong number.
for bad in "--id nosuch --solve" "--id draw-jack --deliveries 30:0,30:15" "--id draw-jack --deliveries 30:15" \
           "--id draw-jack" "--list --id draw-jack"; do
  set +e
  # shellcheck disable=SC2086
  "$sim" challenge $bad >/dev/null 2>&1
  code=$?
  set -e
  [ "$code" -eq 2 ] || { echo "FAIL: '$bad' ended with $code, not 2"; exit 1; }
done
echo "kestamo-sim challenge lists, solves and judges"
