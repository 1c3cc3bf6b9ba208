#!/usr/bin/env bash
# The waiter route "mesas" under wrk (64 connections) while 300 clients each
# pipeline 200 requests for it and never read, against the same run without
# them: requests/s and p99 of each, and min / median / max of the ratios
# (with / without) over the runs. Each run alternates: without, then with.
#   bench/web-http/slow_clients.sh [build dir] [seconds] [runs]
# Environment: CONNECTIONS (64), NON_READERS (300), PIPELINED (200), WRK_THREADS (4).
# Needs wrk; starts the private database server and loads its template
# database when missing (bench/support/bench_env.sh).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$repo/build-rel}
seconds=${2:-10}
runs=${3:-3}
connections=${CONNECTIONS:-64}
non_readers=${NON_READERS:-300}
pipelined=${PIPELINED:-200}
threads=${WRK_THREADS:-4}
for bin in "$build/bench/restaurante/restaurante_bench_server" "$build/bench/web-http/non_readers"; do
  [ -x "$bin" ] || { echo "bench: build first ($bin missing)"; exit 1; }
done
command -v wrk >/dev/null || { echo "bench: wrk missing"; exit 1; }
ulimit -n "$(ulimit -Hn)"
source "$repo/bench/support/bench_env.sh"
start_bench_server "$build/bench/restaurante/restaurante_bench_server"
url="http://127.0.0.1:$port/zelto/restaurante/mesas"
curl -sf "$url" | grep -q '"success":1' || { echo "mesas does not answer"; exit 1; }

# wrk_run -> "req/s p99_ms errors"
wrk_run() {
  taskset -c "$client_cpus" wrk -t"$threads" -c"$connections" -d"${seconds}s" --latency "$url" 2>&1 | awk '
    /^Requests\/sec:/ { rps = $2 }
    $1 == "99%" { v = $2; if (v ~ /us$/) { sub(/us/, "", v); v /= 1000 } else if (v ~ /ms$/) { sub(/ms/, "", v) }
                  else if (v ~ /s$/) { sub(/s/, "", v); v *= 1000 }; p99 = v }
    /Socket errors/ { gsub(/,/, ""); for (i = 1; i <= NF; i++) if ($i ~ /^(connect|read|write|timeout)$/) e += $(i + 1) }
    /Non-2xx/ { e += $NF }
    END { printf "%s %s %d\n", rps, p99, e }'
}
stats() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { printf "%.2f/%.2f/%.2f", v[1], v[int((NR + 1) / 2)], v[NR] }'; }

echo "$connections wrk connections on mesas; $non_readers non-readers x $pipelined pipelined; $runs runs of ${seconds}s"
echo "service on cores $server_cpus, wrk and the non-readers on $client_cpus; load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-5s %14s %12s %14s %12s %10s %10s %10s\n' run "without req/s" "p99" "with req/s" "p99" "req ratio" "p99 ratio" "threads"
rates=() p99s=()
for run in $(seq 1 "$runs"); do
  read -r r0 p0 e0 <<<"$(wrk_run)"
  fifo=$work/hold.$run
  mkfifo "$fifo"
  taskset -c "$client_cpus" "$build/bench/web-http/non_readers" "$port" "$non_readers" "$pipelined" \
      /zelto/restaurante/mesas < "$fifo" > "$work/non_readers.out" &
  holder=$!
  exec 9> "$fifo"
  for _ in $(seq 300); do grep -q "ready\|failed" "$work/non_readers.out" 2>/dev/null && break; sleep 0.1; done
  grep -q ready "$work/non_readers.out" || { cat "$work/non_readers.out"; exit 1; }
  sleep 1
  read -r r1 p1 e1 <<<"$(wrk_run)"
  server_threads=$(awk '/^Threads/ {print $2}' "/proc/$server/status")
  exec 9>&-
  wait "$holder" || true
  rm -f "$fifo"
  rates+=("$(awk -v a="$r1" -v b="$r0" 'BEGIN { print a / b }')")
  p99s+=("$(awk -v a="$p1" -v b="$p0" 'BEGIN { print a / b }')")
  printf '%-5s %14.0f %10.2fms %14.0f %10.2fms %10.2f %10.2f %10s\n' "$run" "$r0" "$p0" "$r1" "$p1" \
         "${rates[-1]}" "${p99s[-1]}" "$server_threads"
  [ "$e0" -gt 0 ] || [ "$e1" -gt 0 ] && echo "      (errors: $e0 without, $e1 with)"
  sleep 1
done
echo "ratio with/without, min/median/max: requests/s $(stats "${rates[@]}"), p99 $(stats "${p99s[@]}")"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
