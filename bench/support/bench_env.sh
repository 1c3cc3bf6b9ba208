# Sourced by the benchmarks' run.sh scripts (after they set `repo`): the
# private database server started and its template loaded when missing, its
# settings, a work folder removed on exit with the bench server stopped, the
# cores split half and half (the service and its raw baseline on the first
# half, the load generator on the other; the database server runs where it
# runs), and start_bench_server.

# The bench servers clone the template database as the tests do
# (tests/support/test_database.cpp: ZELTO_TEST_TEMPLATE, else zelto_template),
# so a fresh private server gets it here, loaded as scripts/test.sh loads it.
# A template that is there is taken as it is: after a change to db/*.sql,
# `bash scripts/db.sh create zelto_template` loads it again.
bench_database_ready() {
  local db="$repo/scripts/db.sh" out template=${ZELTO_TEST_TEMPLATE:-zelto_template}
  [[ "$template" =~ ^[A-Za-z0-9_]+$ ]] || { echo "bench: bad template name '$template'" >&2; exit 2; }
  out=$(bash "$db" start 2>&1) || { echo "$out" >&2; exit 1; }
  if [ "$(bash "$db" sql -N -e "SELECT COUNT(*) FROM information_schema.tables
                                 WHERE table_schema = '$template'")" = 0 ]; then
    echo "bench: loading the template database $template (scripts/db.sh create $template)" >&2
    bash "$db" create "$template" > /dev/null
  fi
}
bench_database_ready
eval "export $(bash "$repo/scripts/db.sh" env)"
work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill $server 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work"' EXIT

cores=$(nproc)
half=$(( cores / 2 > 0 ? cores / 2 : 1 ))
server_cpus="0-$(( half - 1 ))"
client_cpus="$half-$(( cores - 1 ))"
[ "$cores" -lt 2 ] && client_cpus=0

# DB_CPUS (e.g. "6-7"): the threads of the private database server the scripts
# use (`scripts/db.sh pid`: the one of ZELTO_DB_DIR when set) are held on
# those cores for the run (and let go on exit), and the load generator keeps
# to CLIENT_CPUS (e.g. "4-5"), so that the database has cores of its own.
if [ -n "${DB_CPUS:-}" ]; then
  db_pid=$(bash "$repo/scripts/db.sh" pid) || exit 1
  taskset -apc "$DB_CPUS" "$db_pid" > /dev/null
  trap '[ -n "$server" ] && kill $server 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work";
        taskset -apc "0-$(( cores - 1 ))" "$db_pid" > /dev/null 2>&1 || true' EXIT
  client_cpus=${CLIENT_CPUS:?"DB_CPUS needs CLIENT_CPUS: the cores left to the load generator"}
fi

# start_bench_server EXE: runs a bench server on the service's cores and waits
# for its "port P database D" line; sets `server`, `port` and `database`.
# A server that stops before that line (its reason is on stderr) ends the run.
start_bench_server() {
  taskset -c "$server_cpus" "$1" > "$work/server.out" &
  server=$!
  await_bench_server '^port ' 300
  read -r _ port _ database < <(grep '^port ' "$work/server.out")
}

# await_bench_server PATTERN TRIES: waits (TRIES x 0.2 s) for a line matching
# PATTERN in the bench server's output; exits when the server stops first or
# the time runs out.
await_bench_server() {
  for _ in $(seq 1 "$2"); do
    grep -q "$1" "$work/server.out" 2>/dev/null && return 0
    kill -0 "$server" 2>/dev/null || break
    sleep 0.2
  done
  grep -q "$1" "$work/server.out" 2>/dev/null && return 0
  if kill -0 "$server" 2>/dev/null; then
    echo "bench: the bench server did not start in time" >&2
  else
    echo "bench: the bench server stopped before it served" >&2
    server=""
  fi
  cat "$work/server.out" >&2
  exit 1
}
