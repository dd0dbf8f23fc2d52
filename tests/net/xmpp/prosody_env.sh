# A throwaway prosody for tests, sourced by them: its own CA, certificate,
# config, data and log in a folder the caller owns, listening on loopback
# only. It never reads or writes /etc/prosody and never touches the machine's
# service.
#
#   source prosody_env.sh
#   prosody_start "$dir" kestamo.test          # writes $dir/port, $dir/ca.pem
#   prosody_account "$dir" alice secret1       # writes $dir/alice.password (0600)
#   prosody_kill "$dir"; prosody_restart "$dir"
#   prosody_stop "$dir"                        # or: trap 'prosody_cleanup "$dir"' EXIT
#
# A server that lets anyone create an account (in-band registration):
#   PROSODY_REGISTRATION=1 prosody_start "$dir" open.test
# Servers that federate with each other share one CA and a hosts file:
#   prosody_ca "$ca"                           # writes $ca/ca.pem and its key
#   PROSODY_CA="$ca" PROSODY_HOSTS="$hosts" prosody_start "$a" a.test 127.0.0.2
# Each then also serves server-to-server on its own address's port 5269,
# finds the others' addresses in the hosts file alone, and takes a peer
# server only with a certificate of that CA.

# prosody_available: true when the server and its control tool are installed
prosody_available() {
  command -v prosody >/dev/null 2>&1 && command -v prosodyctl >/dev/null 2>&1 && command -v openssl >/dev/null 2>&1
}

# A free port above the usual ranges, checked against what listens now.
_prosody_free_port() {
  local ip="$1" port
  for _ in $(seq 50); do
    port=$((20000 + RANDOM % 30000))
    if ! ss -Hltn "sport = :$port" 2>/dev/null | grep -q .; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

# prosody_ca DIR: a test CA, its key readable by the owner only
prosody_ca() {
  local dir="$1"
  mkdir -p "$dir"
  (
    umask 077
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Kestamo test CA" \
      -keyout "$dir/ca.key" -out "$dir/ca.pem" \
      -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
  ) >>"$dir/openssl.log" 2>&1
}

# _prosody_certs DIR DOMAIN: a CA (or $PROSODY_CA's) and a server certificate
# it signed, for the domain and its MUC; the keys stay in DIR, readable by
# the owner only.
_prosody_certs() {
  local dir="$1" domain="$2"
  if [ -n "${PROSODY_CA:-}" ]; then
    cp "$PROSODY_CA/ca.pem" "$dir/ca.pem" && ln -sf "$PROSODY_CA/ca.key" "$dir/ca.key" || return 1
  else
    prosody_ca "$dir" || return 1
  fi
  (
    umask 077
    openssl req -newkey rsa:2048 -nodes -subj "/CN=$domain" \
        -keyout "$dir/server.key" -out "$dir/server.csr" &&
      printf 'subjectAltName=DNS:%s,DNS:conference.%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth,clientAuth\n' \
        "$domain" "$domain" >"$dir/server.ext" &&
      openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" \
        -CAcreateserial -days 2 -sha256 -extfile "$dir/server.ext" -out "$dir/server.pem"
  ) >"$dir/openssl.log" 2>&1
}

_prosody_config() {
  local dir="$1" domain="$2" ip="$3" port="$4" s2s_ports="" s2s_disabled='"s2s", ' federation=""
  local registration=false register_module=""
  if [ -n "${PROSODY_REGISTRATION:-}" ]; then
    registration=true
    register_module=', "register"'
  fi
  if [ -n "${PROSODY_HOSTS:-}" ]; then
    s2s_ports=5269
    s2s_disabled=""
    federation="s2s_secure_auth = true
ssl = { cafile = \"$dir/ca.pem\" }
unbound = { hoststxt = \"$PROSODY_HOSTS\" }"
  fi
  cat >"$dir/prosody.cfg.lua" <<EOF
-- Written by prosody_env.sh for one test run.
-- A test may run as root (containers); prosodyctl would otherwise try to
-- switch to the system's prosody user, who cannot write this folder.
run_as_root = true
data_path = "$dir/data"
certificates = "$dir/certs"
log = { { levels = { min = "info" }, to = "file", filename = "$dir/prosody.log" } }
interfaces = { "$ip" }
c2s_interfaces = { "$ip" }
c2s_ports = { $port }
c2s_direct_tls_ports = { }
s2s_ports = { $s2s_ports }
component_ports = { }
http_ports = { }
https_ports = { }
-- Small stanzas go at once: a match's bowl is one, and Nagle's algorithm
-- would hold each back for the last one's acknowledgement.
network_settings = { nagle = false }
c2s_require_encryption = true
s2s_require_encryption = true
authentication = "internal_hashed"
storage = "internal"
allow_registration = $registration
modules_enabled = { "roster", "saslauth", "tls", "disco", "ping", "smacks"$register_module }
modules_disabled = { ${s2s_disabled}"posix" }
$federation
VirtualHost "$domain"
  ssl = { key = "$dir/server.key"; certificate = "$dir/server.pem"; }
Component "conference.$domain" "muc"
  ssl = { key = "$dir/server.key"; certificate = "$dir/server.pem"; }
EOF
}

# _prosody_launch DIR: starts the server from DIR's config and waits, 15 s at
# most (a loaded machine starts it slowly), for its port to accept connections.
_prosody_launch() {
  local dir="$1" ip port pid
  ip="$(cat "$dir/ip")"
  port="$(cat "$dir/port")"
  prosody -F --config "$dir/prosody.cfg.lua" >>"$dir/prosody.out" 2>&1 &
  pid=$!
  echo "$pid" >"$dir/prosody.pid"
  for _ in $(seq 150); do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "prosody exited while starting; see $dir/prosody.log" >&2
      return 1
    fi
    if (exec 3<>"/dev/tcp/$ip/$port") 2>/dev/null; then
      return 0
    fi
    sleep 0.1
  done
  echo "prosody did not listen on $ip:$port within 15 s" >&2
  return 1
}

# prosody_start DIR DOMAIN [IP]
prosody_start() {
  local dir="$1" domain="$2" ip="${3:-127.0.0.1}" port
  case "$ip" in
    127.*) ;;
    *) echo "prosody_start: tests listen on loopback only, not $ip" >&2; return 1 ;;
  esac
  mkdir -p "$dir/data" "$dir/certs" || return 1
  chmod 700 "$dir" "$dir/data"
  _prosody_certs "$dir" "$domain" || { echo "prosody_start: making certificates failed; see $dir/openssl.log" >&2; return 1; }
  echo "$domain" >"$dir/domain"
  echo "$ip" >"$dir/ip"
  # A port free a moment ago may be taken by the time the server binds it:
  # another, a few times, and the server's own words when none would do.
  local try
  for try in 1 2 3; do
    port="$(_prosody_free_port "$ip")" || { echo "prosody_start: no free port" >&2; return 1; }
    echo "$port" >"$dir/port"
    _prosody_config "$dir" "$domain" "$ip" "$port"
    _prosody_launch "$dir" && return 0
    prosody_kill "$dir"
  done
  echo "prosody_start: the server's log ends:" >&2
  tail -n 15 "$dir/prosody.log" "$dir/prosody.out" >&2 2>/dev/null
  return 1
}

# prosody_account DIR USER PASSWORD: the account, and its password in a file
# only the owner reads, which is how programs under test are given it.
prosody_account() {
  local dir="$1" user="$2" password="$3" domain
  domain="$(cat "$dir/domain")"
  # The password goes on prosodyctl's command line: acceptable for a
  # throwaway test account, never for a real one.
  prosodyctl --config "$dir/prosody.cfg.lua" register "$user" "$domain" "$password" >>"$dir/prosodyctl.out" 2>&1 ||
    { echo "prosody_account: registering $user failed; see $dir/prosodyctl.out" >&2; return 1; }
  (umask 077 && printf '%s' "$password" >"$dir/$user.password")
  chmod 600 "$dir/$user.password"
}

# _prosody_wait_gone PID: 5 s at most
_prosody_wait_gone() {
  local pid="$1"
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

# _prosody_end DIR SIGNAL: this folder's server, by its pid only; a TERM
# that is not heeded in 5 s becomes a KILL
_prosody_end() {
  local dir="$1" signal="$2" pid
  [ -f "$dir/prosody.pid" ] || return 0
  pid="$(cat "$dir/prosody.pid")"
  rm -f "$dir/prosody.pid"
  [ -n "$pid" ] || return 0
  kill "-$signal" "$pid" 2>/dev/null || return 0
  _prosody_wait_gone "$pid" || { kill -KILL "$pid" 2>/dev/null; _prosody_wait_gone "$pid"; }
  wait "$pid" 2>/dev/null
  return 0
}

# prosody_stop DIR: ends this folder's server
prosody_stop() { _prosody_end "$1" TERM; }

# prosody_kill DIR: a crash, for drop tests: SIGKILL, nothing said to clients
prosody_kill() { _prosody_end "$1" KILL; }

# prosody_restart DIR: up again on the same port, certificate and accounts
prosody_restart() {
  local dir="$1"
  prosody_kill "$dir"
  _prosody_launch "$dir"
}

# prosody_cleanup DIR: for a trap; the server ended and the folder gone
prosody_cleanup() {
  local dir="$1"
  prosody_stop "$dir"
  case "$dir" in
    /tmp/* | "${TMPDIR:-/tmp}"/*) rm -rf "$dir" ;;
  esac
}
