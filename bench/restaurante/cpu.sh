#!/usr/bin/env bash
# The CPU a waiter route costs per request, in user and system µs, beside two
# references run the same way:
#   service  restaurante_bench_server under wrk (-t4 -c64): 3 s of warm-up,
#            then 8 s measured;
#   floor    restaurante_floor_server (route "mesas" only) under the same
#            load: the same query and the same answer bytes from a minimal
#            epoll server, what any event-driven service pays;
#   raw      restaurante_raw_sql_bench: the route's SQL over 64 kept
#            connections for 8 s, what the MariaDB client alone pays per query.
# The servers' CPU is their utime and stime (/proc/PID/stat) across the
# measured wrk run, divided by the requests wrk counted; the raw client's is
# its whole run (/usr/bin/time) divided by its queries. Beside each, the
# database server's CPU over the same window per request or query (column
# "db"). Servers and the raw client on the service's cores, wrk on the others
# (bench_env.sh). RAW_PAUSE_US and RAW_SESSION reach the raw client
# (bench/support/raw_mysql.h).
#   bench/restaurante/cpu.sh [build dir] [path] [runs]   # defaults: build-rel mesas 3
# Needs wrk and curl; starts the private database server and loads its
# template database when missing (bench/support/bench_env.sh).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$repo/build-rel}
path=${2:-mesas}
runs=${3:-3}
connections=64
threads=4
warm_up=3
seconds=8
clock_ticks=$(getconf CLK_TCK)
source "$repo/bench/support/bench_env.sh"
start_bench_server "$build/bench/restaurante/restaurante_bench_server"
service_port=$port
service_pid=$server
database_pid=$(bash "$repo/scripts/db.sh" pid)

# The floor answers with the service's own bytes, fetched once.
floor_port=""
if [ "$path" = mesas ]; then
  curl -sf "http://127.0.0.1:$service_port/zelto/restaurante/mesas" > "$work/answer.json"
  taskset -c "$server_cpus" "$build/bench/restaurante/restaurante_floor_server" "$database" "$work/answer.json" \
      > "$work/floor.out" &
  floor_pid=$!
  server="$server $floor_pid"  # stopped on exit with the bench server
  for _ in $(seq 1 50); do grep -q '^port ' "$work/floor.out" 2>/dev/null && break; sleep 0.1; done
  read -r _ floor_port _ _ < "$work/floor.out"
fi

ticks() {  # pid -> "utime stime" of the whole process, in clock ticks
  sed 's/.*) //' "/proc/$1/stat" | awk '{print $12, $13}'
}
db_ticks() {  # -> the database server's utime + stime, in clock ticks
  ticks "$database_pid" | awk '{print $1 + $2}'
}
# Loads `url` for the warm-up, then measures: prints "requests/s user_us
# sys_us db_us" (µs of the server's and of the database server's CPU per
# request).
measure_server() {  # pid url
  local before after db_before db_after requests
  taskset -c "$client_cpus" wrk -t"$threads" -c"$connections" -d"${warm_up}s" "$2" > /dev/null
  before=$(ticks "$1") db_before=$(db_ticks)
  taskset -c "$client_cpus" wrk -t"$threads" -c"$connections" -d"${seconds}s" "$2" > "$work/wrk.out"
  after=$(ticks "$1") db_after=$(db_ticks)
  grep -qE 'Non-2xx|Socket errors' "$work/wrk.out" && { cat "$work/wrk.out" >&2; exit 1; }
  requests=$(awk '/requests in/ {print $1}' "$work/wrk.out")
  echo "$before $after $requests $db_before $db_after" | awk -v hz="$clock_ticks" -v s="$seconds" \
    '{printf "%.0f %.1f %.1f %.1f\n", $5 / s, ($3 - $1) / hz * 1e6 / $5, ($4 - $2) / hz * 1e6 / $5,
                                     ($7 - $6) / hz * 1e6 / $5}'
}
# The raw client's run: prints "queries/s user_us sys_us db_us" (µs per query).
measure_raw() {
  local route=mesa rate db_before db_after
  [ "$path" = mesas ] && route=mesas
  db_before=$(db_ticks)
  rate=$(/usr/bin/time -f "%U %S" -o "$work/time" taskset -c "$server_cpus" \
      "$build/bench/restaurante/restaurante_raw_sql_bench" "$database" "$route" "$connections" "$seconds" |
      awk '/queries\/s/ {print $2}')
  db_after=$(db_ticks)
  awk -v q="$rate" -v s="$seconds" -v db=$((db_after - db_before)) -v hz="$clock_ticks" \
      '{printf "%.0f %.1f %.1f %.1f\n", q, $1 * 1e6 / (q * s), $2 * 1e6 / (q * s), db / hz * 1e6 / (q * s)}' \
      "$work/time"
}
spread() {  # values... -> "min / median / max"
  printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {printf "%.1f / %.1f / %.1f", v[1], v[int((NR + 1) / 2)], v[NR]}'
}
median() {
  printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'
}

echo "path $path, $runs runs; servers and raw client on cores $server_cpus, wrk (-t$threads -c$connections) on" \
     "$client_cpus; ${warm_up} s warm-up, ${seconds} s measured; CPU in µs per request"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-8s %4s %10s %8s %8s %8s %8s\n' what run "req/s" user system total db
row() {  # what run "rate user system db": prints the row, sets `total` and `db`
  local rate user system
  read -r rate user system db <<< "$3"
  total=$(awk -v u="$user" -v s="$system" 'BEGIN {printf "%.1f", u + s}')
  printf '%-8s %4s %10s %8s %8s %8s %8s\n' "$1" "$2" "$rate" "$user" "$system" "$total" "$db"
}
service=() floor=() raw=() service_db=() floor_db=() raw_db=()
for run in $(seq 1 "$runs"); do
  m=$(measure_server "$service_pid" "http://127.0.0.1:$service_port/zelto/restaurante/$path")
  row service "$run" "$m"; service+=("$total") service_db+=("$db")
  if [ -n "$floor_port" ]; then
    m=$(measure_server "$floor_pid" "http://127.0.0.1:$floor_port/zelto/restaurante/mesas")
    row floor "$run" "$m"; floor+=("$total") floor_db+=("$db")
  fi
  m=$(measure_raw)
  row raw "$run" "$m"; raw+=("$total") raw_db+=("$db")
done
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
echo "total µs per request, min / median / max:"
echo "  service  $(spread "${service[@]}")"
if [ -n "$floor_port" ]; then echo "  floor    $(spread "${floor[@]}")"; fi
echo "  raw      $(spread "${raw[@]}")"
echo "database server µs per request or query, min / median / max:"
echo "  service  $(spread "${service_db[@]}")"
if [ -n "$floor_port" ]; then echo "  floor    $(spread "${floor_db[@]}")"; fi
echo "  raw      $(spread "${raw_db[@]}")"
if [ -n "$floor_port" ]; then
  awk -v s="$(median "${service[@]}")" -v f="$(median "${floor[@]}")" -v r="$(median "${raw[@]}")" 'BEGIN {
    printf "medians: floor %.1f = raw client %.1f + HTTP side %.1f; service %.1f = floor + %.1f (%.2f x floor)\n",
           f, r, f - r, s, s - f, s / f }'
fi
