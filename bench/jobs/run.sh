#!/usr/bin/env bash
# The employee-app routes "produto/lista" (all products, and a category with
# descendants) and the device poll "notificacao/getnotificacao" (bruno's IMEI,
# battery given, two new messages) under wrk, side by side with the raw
# MariaDB client running the same statements on kept connections. Three runs
# each; prints min/median/max and the ratio of the medians.
#   bench/jobs/run.sh [build dir] [connections] [seconds]
# RAW_THREADS sets the raw client's connections (default: as many as wrk's).
# Needs wrk; starts the private database server and loads its template
# database when missing (bench/support/bench_env.sh).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$repo/build-rel}
connections=${2:-64}
seconds=${3:-10}
threads=${WRK_THREADS:-4}
source "$repo/bench/support/bench_env.sh"
start_bench_server "$build/bench/jobs/jobs_bench_server"

stats() {  # three numbers -> "min median max"
  printf '%s\n' "$@" | sort -g | paste -sd' '
}
service() {  # url [form body] -> requests/s of three runs
  local runs=() script=()
  [ $# -gt 1 ] && script=(-s "$repo/bench/jobs/post_form.lua")
  for _ in 1 2 3; do
    runs+=("$(WRK_BODY=${2:-} taskset -c "$client_cpus" wrk -t"$threads" -c"$connections" -d"${seconds}s" \
              "${script[@]}" "$1" | awk '/Requests\/sec/ {print $2}')")
  done
  stats "${runs[@]}"
}
raw() {  # route -> queries/s of three runs, one kept connection per wrk connection
  local runs=()
  for _ in 1 2 3; do
    runs+=("$(taskset -c "$server_cpus" "$build/bench/jobs/jobs_raw_sql_bench" "$database" "$1" "${RAW_THREADS:-$connections}" "$seconds" \
              | awk '/queries\/s/ {print $2}')")
  done
  stats "${runs[@]}"
}
row() {  # name "service min med max" "raw min med max"
  read -r s1 s2 s3 <<< "$2"
  read -r r1 r2 r3 <<< "$3"
  printf '%-22s %8.0f %8.0f %8.0f   %8.0f %8.0f %8.0f   %6.2f\n' "$1" "$s1" "$s2" "$s3" "$r1" "$r2" "$r3" \
    "$(echo "$s2 / $r2" | bc -l)"
}

base="http://127.0.0.1:$port/zelto/jobs"
poll="$base/notificacao/getnotificacao?imei=356938035643809&lat=-23.55&lng=-46.63&prv=gps&acc=12&spe=0&bat=87&chg=true&bdv=3&id=0"
curl -sf "$poll" | grep -q '"success":1' || { echo "the poll finds no messages"; exit 1; }
curl -sf -d categoria_id=BCAT-R "$base/produto/lista" | grep -q '"success":1' || { echo "the list is empty"; exit 1; }

list=$(service "$base/produto/lista" "categoria_id=")
category=$(service "$base/produto/lista" "categoria_id=BCAT-R")
polls=$(service "$poll")
raw_list=$(raw list)
raw_category=$(raw category)
raw_poll=$(raw poll)
printf '%-22s %26s   %26s   %6s\n' route "service req/s min/med/max" "raw SQL q/s min/med/max" ratio
row "produto/lista" "$list" "$raw_list"
row "produto/lista category" "$category" "$raw_category"
row "getnotificacao" "$polls" "$raw_poll"
