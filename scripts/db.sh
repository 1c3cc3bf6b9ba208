#!/usr/bin/env bash
# The project's private MariaDB server: data folder, socket, pid file and a
# TCP port on 127.0.0.1, all under build/mariadb (git ignores build/).
# It never touches a system-wide server and never needs systemd.
#
#   scripts/db.sh start            initialise when needed, start (reuses a running server)
#   scripts/db.sh stop             stop the server
#   scripts/db.sh status           exit 0 when the server answers
#   scripts/db.sh create NAME      (re)create database NAME from db/schema.sql,
#                                  db/functions.sql and db/demo.sql
#                                  (ZELTO_DEMO_CLOCK: an SQL expression for the
#                                  clock db/demo.sql dates its rows of "today"
#                                  from, in seconds since 1970, such as
#                                  'UNIX_TIMESTAMP(CURDATE()) - 120' for two
#                                  minutes before last midnight)
#   scripts/db.sh drop NAME        drop database NAME
#   scripts/db.sh sql [ARGS...]    the mariadb client on the private server
#   scripts/db.sh env              prints the connection settings as shell variables
#   scripts/db.sh port             prints the port (checks it is free or ours,
#                                  chooses another one when it is not)
#   scripts/db.sh pid              prints the running server's process id
#                                  (fails when the folder's server is not running)
#
# Settings: ZELTO_DB_DIR (default <repo>/build/mariadb), ZELTO_DB_PORT.
#
# The port is remembered in the folder's my.cnf, so every later command (and
# serve.sh, the tests and the benchmarks through `env`) uses the port the
# server really has. A server that is not running starts on ZELTO_DB_PORT
# when it is set (and fails at once when another program holds that port),
# otherwise on the remembered port or 33061; when that one is taken by
# another program, on the next free port, which is then remembered.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=${ZELTO_DB_DIR:-$repo/build/mariadb}
default_port=33061
data=$dir/data
sock=$dir/mysqld.sock
pidf=$dir/mysqld.pid
cnf=$dir/my.cnf
log=$dir/mysqld.log
user=zelto
pass=zelto
# The mode every session of the service sets (data/session/session_mode.h).
session_mode=NO_BACKSLASH_ESCAPES,NO_ENGINE_SUBSTITUTION

client() { mariadb --defaults-file="$cnf" --protocol=socket -uroot "$@"; }

write_config() {
  mkdir -p "$dir" "$data" "$dir/tmp"
  # The ERP's SQL relies on these: table names without regard to case (as on
  # the stores' Windows servers) and English month names. The server keeps
  # MariaDB's default sql_mode, strict as a store's stock server is: every
  # session sets the whole mode it needs (data/session/session_mode.h), so the tests
  # show the service behaving the same whatever mode the server has.
  cat > "$cnf" <<CNF
[client]
socket=$sock
port=$port

[mysqld]
datadir=$data
socket=$sock
pid-file=$pidf
port=$port
bind-address=127.0.0.1
tmpdir=$dir/tmp
log-error=$log
user=root
skip-name-resolve
lower_case_table_names=1
character-set-server=latin1
collation-server=latin1_swedish_ci
sql_mode=STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION
lc_time_names=en_US
max_connections=1000
innodb_buffer_pool_size=256M
innodb_log_file_size=64M
innodb_flush_log_at_trx_commit=2
innodb_doublewrite=0
sync_binlog=0
skip-log-bin
max_allowed_packet=64M
log_bin_trust_function_creators=1
CNF
}

running() { [ -S "$sock" ] && mariadb-admin --defaults-file="$cnf" --protocol=socket -uroot ping >/dev/null 2>&1; }

# The port of the folder's last start, from its my.cnf; empty when none.
remembered_port() {
  [ -f "$cnf" ] || return 0
  sed -n '/^\[mysqld\]/,/^\[/{s/^port=\([0-9][0-9]*\)$/\1/p}' "$cnf" | head -n 1
}

# True when the server could not bind 127.0.0.1:PORT now: tried as the
# server binds (SO_REUSEADDR), so that another server, a connection whose own
# end is PORT (ports from 32768 up are handed out to outgoing connections as
# well) and what such a connection leaves behind for a minute all count, and
# our own server's leftovers do not. Without perl, a server that accepts
# connections on 127.0.0.1:PORT.
port_in_use() {
  if command -v perl >/dev/null 2>&1; then
    ! perl -MSocket -e 'socket(my $s, PF_INET, SOCK_STREAM, 0) or exit 0;
      setsockopt($s, SOL_SOCKET, SO_REUSEADDR, 1);
      bind($s, sockaddr_in($ARGV[0], inet_aton("127.0.0.1"))) or exit 1;' "$1"
  else
    timeout 2 bash -c "exec 3<>/dev/tcp/127.0.0.1/$1" 2>/dev/null
  fi
}

check_port_value() {
  [[ "$1" =~ ^[0-9]{1,5}$ ]] && (( 10#$1 >= 1 && 10#$1 <= 65535 )) || {
    echo "db: ZELTO_DB_PORT must be a TCP port number (1-65535), not '$1'" >&2; exit 2; }
}

# Sets $port: the running server's own port; else the port the next start
# takes, checked free now.
resolve_port() {
  local wanted
  if running; then
    port=$(remembered_port)
    port=${port:-${ZELTO_DB_PORT:-$default_port}}
    if [ -n "${ZELTO_DB_PORT:-}" ] && [ "$ZELTO_DB_PORT" != "$port" ]; then
      echo "db: the private MariaDB already runs on 127.0.0.1:$port; ZELTO_DB_PORT=$ZELTO_DB_PORT counts from its next start (scripts/db.sh stop)" >&2
    fi
    return 0
  fi
  if [ -n "${ZELTO_DB_PORT:-}" ]; then
    check_port_value "$ZELTO_DB_PORT"
    port=$ZELTO_DB_PORT
    if port_in_use "$port"; then
      echo "db: port $port on 127.0.0.1 is taken by another program; set ZELTO_DB_PORT to a free port, or leave it unset to have a free one chosen" >&2
      exit 1
    fi
    write_config
    return 0
  fi
  wanted=$(remembered_port)
  wanted=${wanted:-$default_port}
  port=$wanted
  while port_in_use "$port"; do
    port=$((port + 1))
    if (( port > wanted + 200 || port > 65535 )); then
      echo "db: no free port from $wanted to $((port - 1)) on 127.0.0.1; set ZELTO_DB_PORT to a free port" >&2
      exit 1
    fi
  done
  if [ "$port" != "$wanted" ]; then
    echo "db: port $wanted on 127.0.0.1 is taken by another program; the private MariaDB takes $port (remembered in $cnf; ZELTO_DB_PORT chooses another)" >&2
  fi
  # Written now, so that the port is the folder's before the server starts.
  write_config
}

start() {
  resolve_port
  if running; then echo "db: private MariaDB already running on 127.0.0.1:$port"; return 0; fi
  write_config
  if [ ! -d "$data/mysql" ]; then
    mariadb-install-db --defaults-file="$cnf" --auth-root-authentication-method=socket \
      --skip-test-db >"$dir/install.log" 2>&1 || { cat "$dir/install.log"; exit 1; }
  fi
  rm -f "$sock"
  (setsid mariadbd --defaults-file="$cnf" </dev/null >/dev/null 2>&1 &)
  for _ in $(seq 1 300); do
    if running; then break; fi
    sleep 0.1
  done
  if ! running; then
    echo "db: the server did not start; see $log"; tail -n 30 "$log" || true
    if tail -n 30 "$log" 2>/dev/null | grep -q "Address already in use"; then
      echo "db: another program took port $port on 127.0.0.1 as the server started; run again, or set ZELTO_DB_PORT to a free port"
    fi
    exit 1
  fi
  client -e "CREATE USER IF NOT EXISTS '$user'@'127.0.0.1' IDENTIFIED BY '$pass';
             CREATE USER IF NOT EXISTS '$user'@'localhost' IDENTIFIED BY '$pass';
             GRANT ALL PRIVILEGES ON *.* TO '$user'@'127.0.0.1' WITH GRANT OPTION;
             GRANT ALL PRIVILEGES ON *.* TO '$user'@'localhost' WITH GRANT OPTION;
             FLUSH PRIVILEGES;"
  echo "db: private MariaDB running on 127.0.0.1:$port (user $user)"
}

stop() {
  if [ -f "$pidf" ]; then
    pid=$(cat "$pidf")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  echo "db: stopped"
}

check_name() {
  [[ "$1" =~ ^[A-Za-z0-9_]+$ ]] || { echo "db: bad database name '$1'"; exit 2; }
}

create() {
  check_name "$1"
  running || start >/dev/null
  client -e "DROP DATABASE IF EXISTS \`$1\`; CREATE DATABASE \`$1\` CHARACTER SET latin1;"
  for f in schema functions demo; do
    # Loaded under the service's own session mode, as its stored routines keep
    # the mode they were created with.
    if [ -f "$repo/db/$f.sql" ]; then
      if [ "$f" = demo ] && [ -n "${ZELTO_DEMO_CLOCK:-}" ]; then
        { echo "SET timestamp = $ZELTO_DEMO_CLOCK;"; cat "$repo/db/$f.sql"; } |
          client --init-command="SET SESSION sql_mode='$session_mode'" "$1"
      else
        client --init-command="SET SESSION sql_mode='$session_mode'" "$1" < "$repo/db/$f.sql"
      fi
    fi
  done
  echo "db: database $1 ready"
}

case "${1:-}" in
  start|port|env) ;;
  *) port=$(remembered_port); port=${port:-${ZELTO_DB_PORT:-$default_port}} ;;
esac

case "${1:-}" in
  start) start ;;
  port) resolve_port; echo "$port" ;;
  stop) stop ;;
  status) running ;;
  create) create "${2:?name}" ;;
  drop) check_name "${2:?name}"; client -e "DROP DATABASE IF EXISTS \`$2\`;" ;;
  sql) shift; client "$@" ;;
  pid) running && [ -s "$pidf" ] || { echo "db: the private MariaDB in $dir is not running" >&2; exit 1; }
       cat "$pidf" ;;
  env) resolve_port; echo "ZELTO_DB_HOST=127.0.0.1 ZELTO_DB_PORT=$port ZELTO_DB_USER=$user ZELTO_DB_PASSWORD=$pass ZELTO_DB_SOCKET=$sock" ;;
  *) sed -n '2,31p' "$0"; exit 2 ;;
esac
