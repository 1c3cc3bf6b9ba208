#!/usr/bin/env bash
# The waiter routes "mesas" and "mesa/12" (an open table with 20 lines) under
# wrk, side by side with the raw MariaDB client running the same SQL in a loop
# over kept connections. Prints requests/s, queries/s and the ratios.
#   bench/restaurante/run.sh [build dir] [connections] [seconds]
# Needs wrk and the private database server (scripts/db.sh start).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$repo/build-rel}
connections=${2:-64}
seconds=${3:-10}
threads=${WRK_THREADS:-4}
source "$repo/bench/support/bench_env.sh"
start_bench_server "$build/bench/restaurante/restaurante_bench_server"

rate() {  # url -> requests/s, the best of three runs
  local best=0 r
  for _ in 1 2 3; do
    r=$(taskset -c "$client_cpus" wrk -t"$threads" -c"$connections" -d"${seconds}s" "$1" | awk '/Requests\/sec/ {print $2}')
    best=$(echo "if ($r > $best) $r else $best" | bc -l)
  done
  echo "$best"
}
raw() {  # route -> queries/s, the best of three runs, as many client threads as the service has cores
  local best=0 r
  for _ in 1 2 3; do
    r=$(taskset -c "$server_cpus" "$build/bench/restaurante/restaurante_raw_sql_bench" "$database" "$1" "$half" "$seconds" \
        | awk '/queries\/s/ {print $2}')
    best=$(echo "if ($r > $best) $r else $best" | bc -l)
  done
  echo "$best"
}

curl -sf "http://127.0.0.1:$port/zelto/restaurante/mesa/12" | grep -q '"success":1' || { echo "mesa/12 has no lines"; exit 1; }
mesas=$(rate "http://127.0.0.1:$port/zelto/restaurante/mesas")
mesa=$(rate "http://127.0.0.1:$port/zelto/restaurante/mesa/12")
raw_mesas=$(raw mesas)
raw_mesa=$(raw mesa)
printf '%-10s %14s %14s %8s\n' route "service req/s" "raw SQL q/s" ratio
printf '%-10s %14.0f %14.0f %8.2f\n' mesas "$mesas" "$raw_mesas" "$(echo "$mesas / $raw_mesas" | bc -l)"
printf '%-10s %14.0f %14.0f %8.2f\n' mesa/12 "$mesa" "$raw_mesa" "$(echo "$mesa / $raw_mesa" | bc -l)"
