#!/usr/bin/env bash
# Load test of the HTTP server under the framework against nginx, side by side
# on the same cores, serving the same 1 KiB file:
#   close        "Connection: close", a new connection per request
#   cookie       keep-alive, the session cookie of the first answer sent back
#   no cookie    keep-alive, never a cookie (the framework starts a session each time)
#   1,024 / 10,000 connections   keep-alive with the cookie; p99 and wrk time-outs
#   route        the HTTP layer alone: a trivial route against nginx's "return 200"
# then what idle kept-alive connections cost each server: resident memory per
# connection and threads, with 1,024 and 10,000 of them held open.
#
#   bench/web-http/run.sh [build dir]      (a Release build: ZELTO_BUILD_TYPE=Release)
# Environment: DURATION (seconds per run, 10), RUNS (3), CONNECTIONS (64),
# THREADS (wrk, 4), NGINX_WORKERS (4), SCALE ("1024 10000").
# Needs wrk and nginx (apt-get install wrk nginx-light).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$repo/build-rel}" && pwd)
duration=${DURATION:-10}
runs=${RUNS:-3}
connections=${CONNECTIONS:-64}
threads=${THREADS:-4}
workers=${NGINX_WORKERS:-4}
scale=${SCALE:-1024 10000}
framework_bin=$build/bench/web/web_bench_server
layer_bin=$build/bench/web-http/http_bench_server
idle_bin=$build/bench/web-http/idle_connections
scripts=$repo/bench/web

for tool in wrk nginx taskset; do
  command -v $tool >/dev/null || { echo "bench: $tool missing"; exit 1; }
done
for bin in "$framework_bin" "$layer_bin" "$idle_bin"; do
  [ -x "$bin" ] || { echo "bench: build first ($bin missing)"; exit 1; }
done
# 10,000 connections need as many descriptors in each server and in wrk.
ulimit -n "$(ulimit -Hn)"

work=$(mktemp -d /tmp/zelto-http-bench-XXXXXX)
chmod 755 "$work"  # nginx workers run as an unprivileged user
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# Servers share the first half of the cores, the clients get the other half.
cores=$(nproc)
half=$(( cores / 2 > 0 ? cores / 2 : 1 ))
server_cpus="0-$(( half - 1 ))"
client_cpus="$half-$(( cores - 1 ))"
[ "$cores" -lt 2 ] && client_cpus=0

# The same file for all: the framework's web root is webapps/zelto, nginx's
# root holds a folder "zelto", so both answer /zelto/style.css.
root=$work/webapps/zelto
mkdir -p "$root" "$work/nginx/html" "$work/nginx/logs" "$work/static"
head -c 1024 /dev/urandom | base64 -w 76 | head -c 1024 > "$root/style.css"
ln -s "$root" "$work/nginx/html/zelto"

nginx_port=$(free_port)
cat > "$work/nginx/nginx.conf" <<CONF
worker_processes $workers;
worker_rlimit_nofile 65536;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
events { worker_connections 16384; }
http {
  include /etc/nginx/mime.types;
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 100000000;
  keepalive_timeout 120;
  server {
    listen 127.0.0.1:$nginx_port backlog=4096;
    root $work/nginx/html;
    location = /hello { default_type text/html; return 200 "Hello, world!"; }
  }
}
CONF
taskset -c "$server_cpus" /usr/sbin/nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' &
nginx_pid=$!
pids+=("$nginx_pid")

# start_server BIN ARGS... -> sets server_pid (waits for "listening")
start_server() {
  local out=$work/server.$RANDOM.out
  taskset -c "$server_cpus" "$@" > "$out" 2>&1 &
  server_pid=$!
  pids+=("$server_pid")
  for _ in $(seq 50); do grep -q listening "$out" 2>/dev/null && return; sleep 0.1; done
  echo "bench: $1 did not start"; cat "$out"; exit 1
}
framework_port=$(free_port)
start_server "$framework_bin" "$work" "$framework_port"
framework_pid=$server_pid
layer_port=$(free_port)
start_server "$layer_bin" "$layer_port" "$work/static"
sleep 0.5

# wrk_run PORT PATH SCRIPT CONNECTIONS [wrk options] -> "req/s p99_ms time-outs other_errors"
wrk_run() {
  local port=$1 path=$2 script=$3 conns=$4 out
  shift 4
  out=$(taskset -c "$client_cpus" wrk -t"$threads" -c"$conns" -d"${duration}s" --latency -s "$script" "$@" \
        "http://127.0.0.1:$port$path" 2>&1)
  awk '
    /^Requests\/sec:/ { rps = $2 }
    $1 == "99%" { v = $2; if (v ~ /us$/) { sub(/us/, "", v); v /= 1000 } else if (v ~ /ms$/) { sub(/ms/, "", v) }
                  else if (v ~ /s$/) { sub(/s/, "", v); v *= 1000 }; p99 = v }
    /Socket errors/ { gsub(/,/, ""); for (i = 1; i <= NF; i++) { if ($i == "timeout") t += $(i + 1);
                      else if ($i == "connect" || $i == "read" || $i == "write") e += $(i + 1) } }
    /Non-2xx/ { e += $NF }
    END { printf "%s %s %d %d\n", rps, p99, t, e }' <<<"$out"
}

# stats VALUES... -> "min median max"
stats() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { printf "%.2f %.2f %.2f", v[1], v[int((NR + 1) / 2)], v[NR] }'; }

echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg); servers on cores $server_cpus, wrk on $client_cpus;" \
     "$runs runs of ${duration}s per case"
printf '\n%-18s %13s %13s %17s %9s %9s %17s %9s\n' case "nginx req/s" "ours req/s" "ratio min/med/max" \
       "nginx p99" "ours p99" "p99 x min/med/max" time-outs
run_case() {  # NAME PATH NGINX_PATH SCRIPT CONNECTIONS OUR_PORT [wrk options]
  local name=$1 path=$2 nginx_path=$3 script=$4 conns=$5 our_port=$6
  shift 6
  local ratios=() p99x=() n_rps=() o_rps=() n_p99=() o_p99=() timeouts=0 errors=0
  for run in $(seq "$runs"); do
    # Every other run the other goes first, so that a host that speeds up or
    # slows down during a case favours neither.
    if (( run % 2 )); then
      read -r nr np nt ne <<<"$(wrk_run "$nginx_port" "$nginx_path" "$script" "$conns" "$@")"
      read -r or op ot oe <<<"$(wrk_run "$our_port" "$path" "$script" "$conns" "$@")"
    else
      read -r or op ot oe <<<"$(wrk_run "$our_port" "$path" "$script" "$conns" "$@")"
      read -r nr np nt ne <<<"$(wrk_run "$nginx_port" "$nginx_path" "$script" "$conns" "$@")"
    fi
    n_rps+=("$nr"); o_rps+=("$or"); n_p99+=("$np"); o_p99+=("$op")
    ratios+=("$(awk -v a="$or" -v b="$nr" 'BEGIN { print a / b }')")
    p99x+=("$(awk -v a="$op" -v b="$np" 'BEGIN { print a / b }')")
    timeouts=$(( timeouts + ot )); errors=$(( errors + oe ))
    [ "$nt" -gt 0 ] && echo "    (nginx: $nt time-outs)" >&2
  done
  read -r _ nr _ <<<"$(stats "${n_rps[@]}")"; read -r _ or _ <<<"$(stats "${o_rps[@]}")"
  read -r _ np _ <<<"$(stats "${n_p99[@]}")"; read -r _ op _ <<<"$(stats "${o_p99[@]}")"
  printf '%-18s %13.0f %13.0f %17s %8.2fms %8.2fms %17s %9d\n' "$name" "$nr" "$or" \
         "$(stats "${ratios[@]}" | tr ' ' /)" "$np" "$op" "$(stats "${p99x[@]}" | tr ' ' /)" "$timeouts"
  [ "$errors" -gt 0 ] && echo "    (ours: $errors socket errors or non-2xx answers)"
  return 0
}
css=/zelto/style.css
run_case "close" "$css" "$css" "$scripts/plain.lua" "$connections" "$framework_port" -H "Connection: close"
run_case "cookie" "$css" "$css" "$scripts/cookie.lua" "$connections" "$framework_port"
run_case "no cookie" "$css" "$css" "$scripts/plain.lua" "$connections" "$framework_port"
for n in $scale; do
  run_case "$n connections" "$css" "$css" "$scripts/cookie.lua" "$n" "$framework_port" --timeout 2s
done
run_case "route (layer)" /hello /hello "$scripts/plain.lua" "$connections" "$layer_port"

# --- Idle connections: resident memory and threads ---------------------------
rss_kib() { local total=0; for p in "$@"; do total=$(( total + $(awk '/^VmRSS/ {print $2}' "/proc/$p/status") )); done; echo $total; }
threads_of() { local total=0; for p in "$@"; do total=$(( total + $(awk '/^Threads/ {print $2}' "/proc/$p/status") )); done; echo $total; }
# idle_cost PORT COUNT PID... -> "KiB per connection, threads while idle"
idle_cost() {
  local port=$1 count=$2
  shift 2
  local fifo=$work/hold.$count
  mkfifo "$fifo"
  local before; before=$(rss_kib "$@")
  taskset -c "$client_cpus" "$idle_bin" "$port" "$count" "$css" < "$fifo" > "$work/idle.out" &
  local holder=$!
  exec 9> "$fifo"
  for _ in $(seq 600); do grep -q "ready\|failed" "$work/idle.out" 2>/dev/null && break; sleep 0.1; done
  sleep 1
  local after threads; after=$(rss_kib "$@"); threads=$(threads_of "$@")
  local state; state=$(cat "$work/idle.out")
  exec 9>&-
  wait "$holder" || true
  rm -f "$fifo"
  case "$state" in ready*) ;; *) echo "    ($state)" >&2 ;; esac
  awk -v a="$after" -v b="$before" -v n="$count" -v t="$threads" 'BEGIN { printf "%8.1f KiB %8d", (a - b) / n, t }'
}
nginx_processes() { echo "$nginx_pid $(pgrep -P "$nginx_pid" | tr '\n' ' ')"; }
printf '\n%-18s %22s %22s\n' "idle connections" "nginx: per conn, threads" "ours: per conn, threads"
for n in $scale; do
  # A fresh server that has served some traffic, so that its threads and
  # buffers are there before the connections come.
  kill "$framework_pid"; wait "$framework_pid" 2>/dev/null || true
  start_server "$framework_bin" "$work" "$framework_port"
  framework_pid=$server_pid
  taskset -c "$client_cpus" wrk -t"$threads" -c"$connections" -d2s -s "$scripts/cookie.lua" \
    "http://127.0.0.1:$framework_port$css" > /dev/null
  sleep 1
  # shellcheck disable=SC2046
  theirs=$(idle_cost "$nginx_port" "$n" $(nginx_processes))
  ours=$(idle_cost "$framework_port" "$n" "$framework_pid")
  printf '%-18s %22s %22s\n' "$n" "$theirs" "$ours"
done
echo
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
