#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for tests and benchmarks.
#
#   pg-test-server.sh start DIR   makes (or reuses) a cluster in DIR and starts it;
#                                 the last line printed is the connection text of
#                                 an empty database on it
#   pg-test-server.sh stop DIR    stops it; DIR may then be removed
#
# The server listens on a Unix socket in DIR only (no TCP), trusts local
# connections (but those of the role velmora_pw, which need its password) and trades
# durability for speed: fsync=off, full_page_writes=off and synchronous_commit=off. With
# synchronous_commit=off the server answers a COMMIT before the commit is on disk, so a server
# crash can lose transactions the program was told were committed (a posting run reported 767
# documents posted where 667 survived). It is for tests and benchmarks, never for a company's
# data: an office's server keeps the default synchronous_commit=on (and fsync=on).
# The server refuses to run as root, so under root the cluster belongs to the
# system user "postgres" (made by the postgresql package).
set -euo pipefail

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
action=$1
dir=$(realpath -m "$2")
# The path goes into server options and a URI as it stands, and a socket path
# is limited to about 100 bytes.
[[ "$dir" =~ ^[A-Za-z0-9/._-]+$ ]] && [ ${#dir} -le 90 ] ||
  { echo "DIR must be a short path of letters, digits and / . _ -" >&2; exit 2; }
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "PostgreSQL server not installed (scripts/install-deps.sh)" >&2; exit 1; }
data="$dir/data"
superuser=velmora
dbname=velmora

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

case "$action" in
start)
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$dir"
    # The server user must reach DIR through its parents.
    p="$dir"
    while [ "$p" != "/" ]; do
      p=$(dirname "$p")
      chmod o+x "$p" 2>/dev/null || true
    done
  fi
  if [ ! -f "$data/PG_VERSION" ]; then
    as_owner "$bin/initdb" -D "$data" -U "$superuser" -A trust -E UTF8 --locale=C.UTF-8 \
      >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  fi
  # One role signs in with a password (the tests make it and set the password), so the
  # password question can be tried; every other local connection is trusted.
  hba="$data/pg_hba.conf"
  if ! grep -q '^local all velmora_pw ' "$hba"; then
    as_owner sed -i '1i local all velmora_pw scram-sha-256' "$hba"
    if as_owner "$bin/pg_ctl" -D "$data" status >/dev/null 2>&1; then
      as_owner "$bin/pg_ctl" -D "$data" reload >/dev/null
    fi
  fi
  if ! as_owner "$bin/pg_ctl" -D "$data" status >/dev/null 2>&1; then
    as_owner "$bin/pg_ctl" -D "$data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=off \
          -c synchronous_commit=off -c full_page_writes=off -c max_connections=200 \
          -c max_locks_per_transaction=256" \
      start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
  fi
  exists=$("$bin/psql" -h "$dir" -U "$superuser" -d postgres -Atqc \
    "SELECT 1 FROM pg_database WHERE datname = '$dbname'")
  if [ "$exists" = 1 ]; then
    "$bin/psql" -h "$dir" -U "$superuser" -d postgres -qc "DROP DATABASE $dbname WITH (FORCE)" >/dev/null
  fi
  "$bin/psql" -h "$dir" -U "$superuser" -d postgres -qc "CREATE DATABASE $dbname" >/dev/null
  echo "postgresql://$superuser@/$dbname?host=$dir"
  ;;
stop)
  if [ -f "$data/PG_VERSION" ]; then
    as_owner "$bin/pg_ctl" -D "$data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  ;;
*)
  usage
  ;;
esac
