#!/usr/bin/env bash
# The pre-sale app's product search "listaprodutos" over 5,000 product
# summaries, a narrow search ("COLA", 100 rows) and the empty one (the first
# 1,000 by name), under wrk, side by side with the raw MariaDB client running
# the same statement on kept connections. Three runs each; prints
# min/median/max and the ratio of the medians.
#   bench/prevenda/run.sh [build dir] [connections] [seconds]
# Needs wrk; starts the private database server and loads its template
# database when missing (bench/support/bench_env.sh).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$repo/build-rel}
connections=${2:-64}
seconds=${3:-10}
threads=${WRK_THREADS:-4}
source "$repo/bench/support/bench_env.sh"
start_bench_server "$build/bench/prevenda/prevenda_bench_server"

stats() {  # three numbers -> "min median max"
  printf '%s\n' "$@" | sort -g | paste -sd' '
}
service() {  # url -> requests/s of three runs
  local runs=()
  for _ in 1 2 3; do
    runs+=("$(taskset -c "$client_cpus" wrk -t"$threads" -c"$connections" -d"${seconds}s" "$1" \
              | awk '/Requests\/sec/ {print $2}')")
  done
  stats "${runs[@]}"
}
raw() {  # cola|all -> queries/s of three runs, as many client threads as the service has cores
  local runs=()
  for _ in 1 2 3; do
    runs+=("$(taskset -c "$server_cpus" "$build/bench/prevenda/prevenda_raw_sql_bench" "$database" "$1" "$half" \
              "$seconds" | awk '/queries\/s/ {print $2}')")
  done
  stats "${runs[@]}"
}
row() {  # name "service min med max" "raw min med max"
  read -r s1 s2 s3 <<< "$2"
  read -r r1 r2 r3 <<< "$3"
  printf '%-22s %8.0f %8.0f %8.0f   %8.0f %8.0f %8.0f   %6.2f\n' "$1" "$s1" "$s2" "$s3" "$r1" "$r2" "$r3" \
    "$(echo "$s2 / $r2" | bc -l)"
}
rows() {  # url -> the number of product rows in the answer
  curl -sf "$1" | grep -o '"produtoresumo_id"' | wc -l
}

base="http://127.0.0.1:$port/zelto/prevenda"
[ "$(rows "$base/listaprodutos?busca=COLA")" -eq 100 ] || { echo "COLA does not find 100 rows"; exit 1; }
[ "$(rows "$base/listaprodutos?busca=")" -eq 1000 ] || { echo "the empty search does not answer 1,000 rows"; exit 1; }

cola=$(service "$base/listaprodutos?busca=COLA")
all=$(service "$base/listaprodutos?busca=")
raw_cola=$(raw cola)
raw_all=$(raw all)
printf '%-22s %26s   %26s   %6s\n' route "service req/s min/med/max" "raw SQL q/s min/med/max" ratio
row "listaprodutos COLA" "$cola" "$raw_cola"
row "listaprodutos (1,000)" "$all" "$raw_all"
