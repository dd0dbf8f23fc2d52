#!/usr/bin/env bash
# The first start of a fresh clone waits for the game alone: scripts/run
# builds the program (its modules come with it), not the tests or benchmarks.
# cmake, dpkg-query and the game are stand-ins that say what was asked of them.
set -euo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts" "$work/bin" "$work/build"
cp "$src/scripts/run" "$src/scripts/build" "$src/scripts/deps" "$work/scripts/"
touch "$work/build/CMakeCache.txt"
cat >"$work/bin/cmake" <<EOS
#!/bin/sh
echo "\$*" >>"$work/cmake.log"
EOS
cat >"$work/bin/dpkg-query" <<'EOS'
#!/bin/sh
printf 'install ok installed'
EOS
cat >"$work/build/kestamo" <<'EOS'
#!/bin/sh
echo "game started"
EOS
chmod +x "$work/bin/cmake" "$work/bin/dpkg-query" "$work/build/kestamo"

out="$(PATH="$work/bin:$PATH" bash "$work/scripts/run")"
builds="$(grep -c -- '--build' "$work/cmake.log" || true)"
if [ "$out" != "game started" ] || [ "$builds" != 1 ] ||
   ! grep -qE -- "--build $work/build .*--target kestamo\$" "$work/cmake.log"; then
  echo "scripts/run did not build the game alone and start it:" >&2
  cat "$work/cmake.log" >&2
  echo "output: $out" >&2
  exit 1
fi
echo "scripts/run builds: $(cat "$work/cmake.log")"
