#!/usr/bin/env bash
# Load test of the HTTP layer against nginx on the same machine, same files:
# a small static file and a trivial route, wrk with keep-alive connections.
#   bench/web-http/run.sh [build dir] [connections] [seconds]
# Needs wrk and nginx (apt-get install wrk nginx-light); prints requests/s and ratios.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$repo/build-rel}
connections=${2:-64}
seconds=${3:-10}
threads=${WRK_THREADS:-4}
work=$(mktemp -d)
trap 'kill $ours $theirs 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/root/static" "$work/nginx"
head -c 1024 /dev/urandom | base64 -w 76 | head -c 1000 > "$work/root/static/small.txt"

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
our_port=$(free_port)
nginx_port=$(free_port)

# Servers share the first half of the cores, wrk gets the other half.
cores=$(nproc)
half=$(( cores / 2 > 0 ? cores / 2 : 1 ))
server_cpus="0-$(( half - 1 ))"
client_cpus="$half-$(( cores - 1 ))"
[ "$cores" -lt 2 ] && client_cpus=0
taskset -c "$server_cpus" "$build/bench/web-http/http_bench_server" "$our_port" "$work/root/static" > "$work/ours.log" &
ours=$!
cat > "$work/nginx/nginx.conf" <<CONF
worker_processes $half;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
daemon off;
events { worker_connections 4096; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 1000000;
  client_body_temp_path $work/nginx/body;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/root;
    location = /hello { default_type text/html; return 200 "Hello, world!"; }
  }
}
CONF
taskset -c "$server_cpus" nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" &
theirs=$!
sleep 1

rate() {  # url [wrk options] -> requests/s, the best of three runs
  local best=0 r url=$1
  shift
  for _ in 1 2 3; do
    r=$(taskset -c "$client_cpus" wrk -t"$threads" -c"$connections" -d"${seconds}s" "$@" "$url" | awk '/Requests\/sec/ {print $2}')
    best=$(echo "if ($r > $best) $r else $best" | bc -l)
  done
  echo "$best"
}
printf "%-22s %12s %12s %7s\n" "case" "ours req/s" "nginx req/s" "ratio"
for case in "static small file:/static/small.txt" "trivial route:/hello" "route with session:/session" \
            "no keep-alive:/hello:close"; do
  name=${case%%:*}
  rest=${case#*:}
  path=${rest%%:*}
  options=()
  [ "$rest" != "$path" ] && options=(-H "Connection: close")
  nginx_path=$path
  [ "$path" = /session ] && nginx_path=/hello
  o=$(rate "http://127.0.0.1:$our_port$path" "${options[@]}")
  n=$(rate "http://127.0.0.1:$nginx_port$nginx_path" "${options[@]}")
  printf "%-22s %12.0f %12.0f %7.2f\n" "$name" "$o" "$n" "$(echo "$o / $n" | bc -l)"
done
