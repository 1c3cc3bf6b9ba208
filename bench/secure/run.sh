#!/usr/bin/env bash
# The manager app's sales monitor, "monitorvendasempresas/hoje" and ".../semana"
# (POST with a privileged token of today), under wrk, side by side with the raw
# MariaDB client running the same statements in a loop over kept connections.
# Prints requests/s of both and the ratios.
#   bench/secure/run.sh [build dir] [connections] [seconds]
# Needs wrk; starts the private database server and loads its template
# database when missing (bench/support/bench_env.sh).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$repo/build-rel}
connections=${2:-64}
seconds=${3:-10}
threads=${WRK_THREADS:-4}
export BENCH_TOKEN=BENCH-TOKEN-GERENTE
source "$repo/bench/support/bench_env.sh"
start_bench_server "$build/bench/secure/secure_bench_server"

rate() {  # url -> requests/s, the best of three runs
  local best=0 r
  for _ in 1 2 3; do
    r=$(taskset -c "$client_cpus" wrk -t"$threads" -c"$connections" -d"${seconds}s" -s "$repo/bench/secure/monitor.lua" "$1" \
        | awk '/Requests\/sec/ {print $2}')
    echo "  $1: $r" >&2
    best=$(echo "if ($r > $best) $r else $best" | bc -l)
  done
  echo "$best"
}
raw() {  # kind -> requests/s, the best of three runs, as many client threads as the service has cores
  local best=0 r
  for _ in 1 2 3; do
    r=$(taskset -c "$server_cpus" "$build/bench/secure/secure_raw_sql_bench" "$database" "$1" "$half" "$seconds" \
        | awk '/requests\/s/ {print $2}')
    echo "  raw $1: $r" >&2
    best=$(echo "if ($r > $best) $r else $best" | bc -l)
  done
  echo "$best"
}

base="http://127.0.0.1:$port/zelto/secure/monitorvendasempresas"
for kind in hoje semana; do
  curl -sf -X POST -H "auth-token: $BENCH_TOKEN" "$base/$kind" | grep -q '"empresa_codigo":"B50"' \
    || { echo "$kind does not list the bench companies"; exit 1; }
done
hoje=$(rate "$base/hoje")
semana=$(rate "$base/semana")
raw_hoje=$(raw hoje)
raw_semana=$(raw semana)
printf '%-10s %14s %14s %8s\n' route "service req/s" "raw req/s" ratio
printf '%-10s %14.0f %14.0f %8.2f\n' hoje "$hoje" "$raw_hoje" "$(echo "$hoje / $raw_hoje" | bc -l)"
printf '%-10s %14.0f %14.0f %8.2f\n' semana "$semana" "$raw_semana" "$(echo "$semana / $raw_semana" | bc -l)"
