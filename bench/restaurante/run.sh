#!/usr/bin/env bash
# The waiter routes "mesas" and "mesa/12" (an open table with 20 lines) under
# wrk, side by side with the raw MariaDB client running the same SQL in a loop
# over as many kept connections as wrk holds, each run of the service followed
# by a run of the baseline. Prints min / median / max of requests/s, queries/s
# and the ratio over the runs, with the load average around them.
#   bench/restaurante/run.sh [build dir] [connections] [seconds] [runs]
# Needs wrk; starts the private database server and loads its template
# database when missing (bench/support/bench_env.sh).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$repo/build-rel}
connections=${2:-64}
seconds=${3:-10}
runs=${4:-3}
threads=${WRK_THREADS:-4}
source "$repo/bench/support/bench_env.sh"
start_bench_server "$build/bench/restaurante/restaurante_bench_server"

service_rate() {  # url -> requests/s
  taskset -c "$client_cpus" wrk -t"$threads" -c"$connections" -d"${seconds}s" "$1" | awk '/Requests\/sec/ {print $2}'
}
raw_rate() {  # route -> queries/s, one connection per wrk connection, on the service's cores
  taskset -c "$server_cpus" "$build/bench/restaurante/restaurante_raw_sql_bench" "$database" "$1" "$connections" \
      "$seconds" | awk '/queries\/s/ {print $2}'
}
spread() {  # values... -> "min / median / max"
  printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {printf "%.0f / %.0f / %.0f", v[1], v[int((NR + 1) / 2)], v[NR]}'
}
ratio_spread() {  # "service raw" pairs... -> "min / median / max" of service/raw
  printf '%s\n' "$@" | awk '{print $1 / $2}' | sort -g |
    awk '{v[NR] = $1} END {printf "%.2f / %.2f / %.2f", v[1], v[int((NR + 1) / 2)], v[NR]}'
}

curl -sf "http://127.0.0.1:$port/zelto/restaurante/mesa/12" | grep -q '"success":1' || { echo "mesa/12 has no lines"; exit 1; }

# The floor (cpu.sh): the same query and the service's own "mesas" bytes from a
# minimal epoll server, measured against the raw client in the same way, shows
# how near to the raw client any HTTP service can come.
curl -sf "http://127.0.0.1:$port/zelto/restaurante/mesas" > "$work/answer.json"
taskset -c "$server_cpus" "$build/bench/restaurante/restaurante_floor_server" "$database" "$work/answer.json" \
    > "$work/floor.out" &
server="$server $!"  # stopped on exit with the bench server
for _ in $(seq 1 50); do grep -q '^port ' "$work/floor.out" 2>/dev/null && break; sleep 0.1; done
read -r _ floor_port _ _ < "$work/floor.out"
echo "$connections connections, $runs runs of ${seconds}s; service and baseline on cores $server_cpus, wrk on $client_cpus"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-13s %26s %26s %20s\n' route "service req/s" "raw SQL q/s" "ratio"
for route in mesas mesa floor; do
  path=$route url="http://127.0.0.1:$port/zelto/restaurante/$route" sql=$route
  [ "$route" = mesa ] && path=mesa/12 url="http://127.0.0.1:$port/zelto/restaurante/mesa/12"
  [ "$route" = floor ] && path="mesas (floor)" url="http://127.0.0.1:$floor_port/zelto/restaurante/mesas" sql=mesas
  ours=() raws=() pairs=()
  for _ in $(seq 1 "$runs"); do
    o=$(service_rate "$url")
    r=$(raw_rate "$sql")
    ours+=("$o") raws+=("$r") pairs+=("$o $r")
  done
  printf '%-13s %26s %26s %20s\n' "$path" "$(spread "${ours[@]}")" "$(spread "${raws[@]}")" "$(ratio_spread "${pairs[@]}")"
done
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
