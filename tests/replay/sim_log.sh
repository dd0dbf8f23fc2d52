#!/usr/bin/env bash
# kestamo-sim game --log and kestamo-sim replay from the command line.
set -uo pipefail
sim="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# 200 seeded games of every format, each file replayed with every digest
# checked; the formats side by side, as they share nothing.
games=200
one_format() {
  local format="$1"
  "$sim" game --format "$format" --games "$games" --shots 9 --seed 4 --log "$dir/$format" >/dev/null || fail "game --log $format"
  local files=()
  for n in $(seq "$games"); do files+=("$dir/$format/$n.kestamo-match"); done
  "$sim" replay "${files[@]}" >"$dir/$format.out" 2>&1 || fail "replay $format: $(tail -n 1 "$dir/$format.out")"
  [ "$(grep -c '^file=' "$dir/$format.out")" = "$games" ] || fail "replay $format: not every file was replayed"
  [ ! -e "$dir/$format/$((games + 1)).kestamo-match" ] || fail "a file more than the games played"
}
jobs=()
for format in singles pairs triples fours; do
  one_format "$format" >"$dir/$format.said" &
  jobs+=($!)
done
failed=0
for job in "${jobs[@]}"; do
  wait "$job" || failed=1
done
[ "$failed" = 0 ] || { cat "$dir"/*.said; exit 1; }

# One game: replay prints each end, then the final score as game prints it.
"$sim" game --format pairs --seed 7 --log "$dir/one.kestamo-match" >"$dir/game" || fail "game --log one"
"$sim" replay "$dir/one.kestamo-match" >"$dir/replay" || fail "replay one"
grep -qE '^end=1 shots1=[0-9] shots2=[0-9]$' "$dir/replay" || fail "no end lines"
diff <(grep -E '^shots[12]=' "$dir/game") <(grep -E '^shots[12]=' "$dir/replay") || fail "final score differs"
ends=$(grep -E '^ends=' "$dir/game" | sed -E 's/ends=([0-9]+)\.00/\1/')
[ "$(grep -c '^end=' "$dir/replay")" = "$ends" ] || fail "end lines differ from game's ends"

# The first bowl of end 2 a little heavier: caught in end 2.
awk '!done && /^bowl 2 1 / { $5 = ($5 < 50 ? $5 + 1 : 49); done = 1 } { print }' "$dir/one.kestamo-match" >"$dir/changed.kestamo-match"
"$sim" replay "$dir/changed.kestamo-match" >"$dir/out" 2>"$dir/err" && fail "a changed bowl replayed"
grep -qE 'end 2, bowl [0-9]+: ' "$dir/err" || fail "the fault names no end 2: $(cat "$dir/err")"

# Among several files, the first bad one stops the replay and is named.
"$sim" replay "$dir/one.kestamo-match" "$dir/changed.kestamo-match" "$dir/one.kestamo-match" >"$dir/out" 2>"$dir/err" &&
  fail "a changed bowl among others replayed"
[ "$(grep -c '^file=' "$dir/out")" = 2 ] || fail "the replay went on past the changed file"
grep -qE 'changed.kestamo-match: end 2, bowl [0-9]+: ' "$dir/err" || fail "the changed file is not named: $(cat "$dir/err")"

# A newer file is refused, naming the file and the line.
sed '1s/.*/kestamo-match 9/' "$dir/one.kestamo-match" >"$dir/newer.kestamo-match"
"$sim" replay "$dir/newer.kestamo-match" >/dev/null 2>"$dir/err" && fail "a newer file replayed"
grep -q "newer.kestamo-match: line 1: version 9 is newer" "$dir/err" || fail "newer: $(cat "$dir/err")"
echo "game --log and replay agree"
