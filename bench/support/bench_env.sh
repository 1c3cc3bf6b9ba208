# Sourced by the benchmarks' run.sh scripts (after they set `repo`): the
# private database server's settings, a work folder removed on exit with the
# bench server stopped, the cores split half and half (the service and its
# raw baseline on the first half, the load generator on the other; the
# database server runs where it runs), and start_bench_server.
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
start_bench_server() {
  taskset -c "$server_cpus" "$1" > "$work/server.out" &
  server=$!
  for _ in $(seq 1 300); do grep -q '^port ' "$work/server.out" 2>/dev/null && break; sleep 0.2; done
  read -r _ port _ database < "$work/server.out"
}
