#!/usr/bin/env bash
# Every folder of src/ stands above what it uses: a file includes its own
# folder and folders on lower floors; a folder on its own floor only when
# nothing there includes it back.
# Usage: floors.sh SRC_DIR FOLDER...   (the folders whose files are checked)
set -uo pipefail
src="$1"
shift

declare -A floor=(
  [platform]=1 [store]=1
  [green]=2
  [opponent]=3 [practice]=3 [replay]=3
  [season]=4
  [setup]=5 [screens]=5 [friendly]=5 [record]=5 [net]=5 [learn]=5 [coach]=5
  [startup]=6
)

# "from to file" for every include of another folder, in the whole tree.
arrows="$(cd "$src" && grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' --include='*.h' --include='*.cpp' . |
  sed -E 's|^\./([a-z]+)/([^:]*):.*"([a-z]+)/$|\1 \3 \1/\2|' | awk '$1 != $2')"

status=0
for from in "$@"; do
  [ -n "${floor[$from]:-}" ] || { echo "FAIL: $from has no floor"; status=1; continue; }
  while read -r a b file; do
    [ "$a" = "$from" ] || continue
    if [ -z "${floor[$b]:-}" ]; then
      echo "FAIL: $file includes $b/, which has no floor"
      status=1
    elif [ "${floor[$b]}" -gt "${floor[$a]}" ]; then
      echo "FAIL: $file ($a, floor ${floor[$a]}) includes $b/ (floor ${floor[$b]})"
      status=1
    elif [ "${floor[$b]}" -eq "${floor[$a]}" ] && grep -q "^$b $a " <<<"$arrows"; then
      echo "FAIL: $file includes $b/, and $b/ includes $a/ back"
      status=1
    fi
  done <<<"$arrows"
done
# Inside net/, the same by job: the protocol at the bottom, then what carries
# frames and what finds games, then the peers and the XMPP carrier beside
# them, then the windows. Every file there lives in one of these.
declare -A netFloor=([protocol]=1 [link]=2 [discovery]=2 [peer]=3 [xmpp]=3 [window]=4)
for file in $(cd "$src/net" && find . -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \)); do
  echo "FAIL: net/${file#./} is in no folder of net/"
  status=1
done
netArrows="$(cd "$src/net" && grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"net/[a-z]+/' --include='*.h' --include='*.cpp' . |
  sed -E 's|^\./([a-z]+)/([^:]*):.*"net/([a-z]+)/$|\1 \3 net/\1/\2|' | awk '$1 != $2')"
while read -r a b file; do
  [ -n "$a" ] || continue
  if [ -z "${netFloor[$a]:-}" ] || [ -z "${netFloor[$b]:-}" ]; then
    echo "FAIL: $file includes net/$b/, and one of net/$a/ and net/$b/ has no floor"
    status=1
  elif [ "${netFloor[$b]}" -ge "${netFloor[$a]}" ]; then
    echo "FAIL: $file (net/$a, floor ${netFloor[$a]}) includes net/$b/ (floor ${netFloor[$b]})"
    status=1
  fi
done <<<"$netArrows"

[ "$status" -eq 0 ] && echo "the includes of $* run only down the floors, and inside net/ too"
exit "$status"
