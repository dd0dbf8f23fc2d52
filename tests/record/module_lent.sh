#!/usr/bin/env bash
# The record module takes some of our own code from the program that loads
# it; every such symbol must be one the program exports.
# Usage: module_lent.sh MODULE PROGRAM
set -uo pipefail
module="$1"
program="$2"
needed="$(nm -D --undefined-only "$module" | awk '{print $NF}' | grep '^_ZN7kestamo' | sort -u)"
offered="$(nm -D --defined-only "$program" | awk '{print $NF}' | sort -u)"
[ -n "$needed" ] || { echo "the module takes nothing of ours from the program"; exit 0; }
missing="$(comm -23 <(echo "$needed") <(echo "$offered"))"
if [ -n "$missing" ]; then
  echo "FAIL: $(basename "$program") does not export what $(basename "$module") takes from it:"
  echo "$missing" | c++filt
  exit 1
fi
echo "$(basename "$program") exports all $(echo "$needed" | wc -l) symbols $(basename "$module") takes from it"
