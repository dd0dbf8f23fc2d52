# Shared by the network tests: a host started in the background on 127.0.0.1
# and waited for until it prints its port and code (bounded).
dir="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; for f in "$dir"/*.out "$dir"/*.err; do [ -f "$f" ] && { echo "--- $f"; tail -n 5 "$f"; }; done; exit 1; }

# wait_line PATTERN FILE: waits, 10 s at most, for a line of FILE that
# matches PATTERN (the caller checks what it needed of it)
wait_line() {
  for _ in $(seq 100); do
    grep -q "$1" "$2" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# start_host NAME ARGS...: sets host_pid, port, code; the data folder is
# $data_dir where set
start_host() {
  local name="$1"
  shift
  "$sim" net host --listen 127.0.0.1 --port 0 --data "${data_dir:-$dir/data}" "$@" >"$dir/$name.out" 2>"$dir/$name.err" &
  host_pid=$!
  pids+=("$host_pid")
  wait_line '^code=' "$dir/$name.out"
  port="$(sed -n 's/^port=//p' "$dir/$name.out")"
  code="$(sed -n 's/^code=//p' "$dir/$name.out")"
  [ -n "$port" ] && [ -n "$code" ] || fail "$name printed no port and code"
}

# wait_for PID SECONDS: the exit status, or fail when it runs longer
wait_for() {
  local pid="$1" seconds="$2"
  for _ in $(seq $((seconds * 10))); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; return $?; }
    sleep 0.1
  done
  fail "process $pid still running after ${seconds}s"
}

line() { sed -n "s/^$1=//p" "$2"; }

# apart NAME COMMAND...: runs COMMAND in the background, its output to a file
# of its own, the processes it starts ended with it; together waits for every
# part and fails, showing what each failed part said, if any did.
apart_pids=()
apart_names=()
apart() {
  local name="$1"
  shift
  (
    pids=()
    trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done' EXIT
    "$@"
  ) >"$dir/$name.part" 2>&1 &
  apart_pids+=($!)
  apart_names+=("$name")
}
together() {
  local failed=0 i
  for i in "${!apart_pids[@]}"; do
    if ! wait "${apart_pids[$i]}"; then
      failed=1
      echo "--- ${apart_names[$i]}"
      cat "$dir/${apart_names[$i]}.part"
    fi
  done
  apart_pids=()
  apart_names=()
  return "$failed"
}
