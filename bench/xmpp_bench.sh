#!/usr/bin/env bash
# BM_XmppDeliveryToPeerState against a prosody started here on 127.0.0.1,
# in a folder of its own, and ended after. Usage: bench/xmpp_bench.sh [BENCH]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="${1:-$root/build/bench/kestamo_bench}"
source "$root/tests/net/xmpp/prosody_env.sh"
prosody_available || { echo "prosody is not installed (bash scripts/deps)"; exit 1; }
dir="$(mktemp -d)"
trap 'prosody_cleanup "$dir"' EXIT
prosody_start "$dir" kestamo.test
prosody_account "$dir" alice "$(openssl rand -hex 12)"
prosody_account "$dir" bob "$(openssl rand -hex 12)"
KESTAMO_BENCH_XMPP="$dir" "$bench" --benchmark_filter=XmppDelivery --benchmark_repetitions=3
