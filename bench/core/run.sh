#!/usr/bin/env bash
# The tills' lookups on the core endpoint under wrk, keep-alive, with and
# without the session cookie, side by side with the raw MariaDB client
# running the same SQL in a loop over kept connections: "produtocodigo/" with
# a product code, a tax barcode and a box barcode (two queries), and
# "pessoa/" with a CPF. Prints requests/s, p99 and the ratio to the raw rate.
#   bench/core/run.sh [build dir] [connections] [seconds]
# Needs wrk and the private database server (scripts/db.sh start).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$repo/build-rel}
connections=${2:-64}
seconds=${3:-10}
threads=${WRK_THREADS:-4}
eval "export $(bash "$repo/scripts/db.sh" env)"
work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill $server 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work"' EXIT

# The service and wrk share the cores half and half; the database server runs where it runs.
cores=$(nproc)
half=$(( cores / 2 > 0 ? cores / 2 : 1 ))
server_cpus="0-$(( half - 1 ))"
client_cpus="$half-$(( cores - 1 ))"
[ "$cores" -lt 2 ] && client_cpus=0

taskset -c "$server_cpus" "$build/bench/core/core_bench_server" > "$work/server.out" &
server=$!
for _ in $(seq 1 100); do grep -q '^port ' "$work/server.out" 2>/dev/null && break; sleep 0.2; done
read -r _ port _ database < "$work/server.out"
base="http://127.0.0.1:$port/zelto/core"

# wrk_run URL SCRIPT -> "requests/s p99_ms", the run with the best rate of three
wrk_run() {
  local best="0 0" out rps p99
  for _ in 1 2 3; do
    out=$(taskset -c "$client_cpus" wrk -t"$threads" -c"$connections" -d"${seconds}s" --latency \
          -H "Accept: text/html" -s "$2" "$1")
    if grep -q 'Non-2xx\|Socket errors' <<<"$out"; then grep 'Non-2xx\|Socket errors' <<<"$out" >&2; fi
    rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
    p99=$(awk '$1=="99%" {v=$2; if (v ~ /us$/) {sub(/us/,"",v); v/=1000} else if (v ~ /ms$/) {sub(/ms/,"",v)} else if (v ~ /s$/) {sub(/s/,"",v); v*=1000}; print v}' <<<"$out")
    best=$(awk -v b="$best" -v r="$rps" -v p="$p99" 'BEGIN {split(b, x, " "); if (r > x[1]) print r, p; else print b}')
  done
  echo "$best"
}
raw() {  # kind -> lookups/s, the best of three runs, as many client threads as the service has cores
  local best=0 r
  for _ in 1 2 3; do
    r=$(taskset -c "$server_cpus" "$build/bench/core/core_raw_sql_bench" "$database" "$1" "$half" "$seconds" \
        | awk '/queries\/s/ {print $2}')
    best=$(awk -v b="$best" -v r="$r" 'BEGIN {print (r > b) ? r : b}')
  done
  echo "$best"
}

cases=("code produtocodigo/BENCH01" "ean produtocodigo/7891000100103" "box produtocodigo/17891000100100"
       "cpf pessoa/52998224725")
for c in "${cases[@]}"; do
  read -r _ path <<<"$c"
  curl -sf -H "Accept: text/html" "$base/$path" | grep -q '"success":1' || { echo "$path finds nothing"; exit 1; }
done

printf '%-32s %-7s %12s %9s %12s %7s\n' route cookie "req/s" "p99 ms" "raw SQL/s" ratio
for c in "${cases[@]}"; do
  read -r kind path <<<"$c"
  raw_rate=$(raw "$kind")
  for mode in cookie plain; do
    read -r rps p99 <<<"$(wrk_run "$base/$path" "$repo/bench/web/$mode.lua")"
    printf '%-32s %-7s %12.0f %9.2f %12.0f %7.2f\n' "$path" "$([ $mode = cookie ] && echo yes || echo no)" \
      "$rps" "$p99" "$raw_rate" "$(awk -v a="$rps" -v b="$raw_rate" 'BEGIN {print a / b}')"
  done
done
