#!/usr/bin/env bash
# Draws every picture, animation and sound again and compares them byte for
# byte with the committed ones, so a change to the generator or to a committed
# file cannot slip through unnoticed.
# Usage: assets_match.sh GENERATOR RESOURCES_DIR
set -uo pipefail
generator="$1"
resources="$2"
out="$(mktemp -d "${TMPDIR:-/tmp}/kestamo-assets-XXXXXX")"
trap 'rm -rf "$out"' EXIT

if ! "$generator" --out "$out" >/dev/null; then
  echo "FAIL: $generator --out $out did not finish"
  exit 1
fi

# Qt's raster engine picks its blending code by the processor's features, so
# an anti-aliased edge may come out one level apart on another machine. A PNG
# of the same size whose every channel is within one level of the committed
# one passes; any larger change still fails.
within_rounding() {
  local a="$1" b="$2" size_a size_b pae
  size_a="$(identify -format '%w %h' "$a" 2>/dev/null)" || return 1
  size_b="$(identify -format '%w %h' "$b" 2>/dev/null)" || return 1
  [ "$size_a" = "$size_b" ] || return 1
  pae="$(compare -metric PAE "$a" "$b" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')"
  [ -n "$pae" ] || return 1
  awk -v p="$pae" 'BEGIN { exit !(p <= 1 / 255) }'
}

status=0
generated="$(cd "$out" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"
if [ -z "$generated" ]; then
  echo "FAIL: the generator wrote nothing"
  exit 1
fi
while IFS= read -r rel; do
  if [ ! -f "$resources/$rel" ]; then
    echo "MISSING from resources/: $rel"
    status=1
  elif ! cmp -s "$out/$rel" "$resources/$rel"; then
    if [[ "$rel" == *.png ]] && within_rounding "$out/$rel" "$resources/$rel"; then
      echo "within one level of the generator's output (this processor's rounding): resources/$rel"
    else
      echo "DIFFERS from the generator's output: resources/$rel"
      status=1
    fi
  fi
done <<<"$generated"

# Only generated files belong in these folders; a leftover would still be compiled in.
for dir in pictures animations sounds icons; do
  [ -d "$resources/$dir" ] || continue
  while IFS= read -r rel; do
    if [ ! -f "$out/$rel" ]; then
      echo "NOT MADE by the generator: resources/$rel"
      status=1
    fi
  done < <(cd "$resources" && find "$dir" -type f | LC_ALL=C sort)
done

if [ "$status" -ne 0 ]; then
  echo "resources/ does not match tools/assetgen. Regenerate with:"
  echo "  cmake --build build --target kestamo-assetgen && build/tools/assetgen/kestamo-assetgen --out resources"
else
  echo "$(wc -l <<<"$generated") generated files match resources/"
fi
exit "$status"
