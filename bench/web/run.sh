#!/usr/bin/env bash
# Load benchmark of the web framework against nginx on loopback, side by side.
#   bench/web/run.sh [BUILD_DIR]        (default: build)
# Environment: DURATION (seconds per case, default 10), CONNECTIONS (64),
# THREADS (wrk threads, 4), NGINX_WORKERS (4), REQUESTS (for the memory step, 1000000).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
duration=${DURATION:-10}
connections=${CONNECTIONS:-64}
threads=${THREADS:-4}
workers=${NGINX_WORKERS:-4}
requests=${REQUESTS:-1000000}
server_bin=$build/bench/web/web_bench_server
here=$repo/bench/web

for tool in wrk nginx; do
  command -v $tool >/dev/null || { echo "bench: $tool missing (scripts/setup.sh installs it)"; exit 1; }
done
[ -x "$server_bin" ] || { echo "bench: build first ($server_bin missing)"; exit 1; }

work=$(mktemp -d /tmp/zelto-web-bench-XXXXXX)
chmod 755 "$work"  # nginx workers run as an unprivileged user
nginx_pid=""
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  sleep 0.2
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# The same files for both servers: the service's web root is webapps/zelto,
# nginx's root holds a folder "zelto", so both answer /zelto/<file>.
root=$work/webapps/zelto
mkdir -p "$root"
head -c 1024 /dev/urandom | base64 -w 76 | head -c 1024 > "$root/style.css"
head -c 65536 /dev/urandom > "$root/foto.jpg"
mkdir -p "$work/nginx/html" "$work/nginx/logs"
ln -s "$root" "$work/nginx/html/zelto"

nginx_port=$(free_port)
cat > "$work/nginx/nginx.conf" <<CONF
worker_processes $workers;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
events { worker_connections 4096; }
http {
  include /etc/nginx/mime.types;
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 100000000;
  keepalive_timeout 60;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/nginx/html;
  }
}
CONF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' &
nginx_pid=$!

start_server() {
  server_port=$(free_port)
  "$server_bin" "$work" "$server_port" > "$work/server.out" 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do grep -q listening "$work/server.out" 2>/dev/null && return; sleep 0.1; done
  echo "bench: the server did not start"; cat "$work/server.out"; exit 1
}
stop_server() { kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=""; }
start_server
sleep 0.5

# wrk_run PORT PATH SCRIPT -> "requests_per_second p99_ms"
wrk_run() {
  local out
  out=$(wrk -t"$threads" -c"$connections" -d"${duration}s" --latency -s "$3" "http://127.0.0.1:$1$2")
  local rps p99
  rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
  p99=$(awk '$1=="99%" {v=$2; if (v ~ /us$/) {sub(/us/,"",v); v/=1000} else if (v ~ /ms$/) {sub(/ms/,"",v)} else if (v ~ /s$/) {sub(/s/,"",v); v*=1000}; print v}' <<<"$out")
  local errors
  errors=$(awk '/Non-2xx|Socket errors/ {print}' <<<"$out")
  [ -n "$errors" ] && echo "    ($errors)" >&2
  echo "$rps $p99"
}

printf '%-26s %-7s %12s %9s %12s %9s %8s %8s\n' case cookie "nginx req/s" "p99 ms" "zelto req/s" "p99 ms" ratio p99x
nginx_small=""
for resource in "/zelto/style.css:css 1 KiB" "/zelto/foto.jpg:jpg 64 KiB" "/zelto/bench/texto:route (vs css)"; do
  path=${resource%%:*}
  label=${resource#*:}
  for mode in cookie plain; do
    if [ "$path" = /zelto/bench/texto ]; then
      base=$(wrk_run "$nginx_port" /zelto/style.css "$here/$mode.lua")
    else
      base=$(wrk_run "$nginx_port" "$path" "$here/$mode.lua")
    fi
    ours=$(wrk_run "$server_port" "$path" "$here/$mode.lua")
    read -r b_rps b_p99 <<<"$base"
    read -r o_rps o_p99 <<<"$ours"
    [ "$path" = /zelto/bench/texto ] && [ $mode = plain ] && route_plain_rps=$o_rps
    awk -v l="$label" -v m="$([ $mode = cookie ] && echo yes || echo no)" -v br="$b_rps" -v bp="$b_p99" -v orps="$o_rps" -v op="$o_p99" \
      'BEGIN {printf "%-26s %-7s %12.0f %9.2f %12.0f %9.2f %8.2f %8.2f\n", l, m, br, bp, orps, op, orps/br, op/bp}'
  done
done

# Memory: a fresh server, REQUESTS requests without cookies (one session each).
stop_server
start_server
before=$(curl -s -b '' "http://127.0.0.1:$server_port/zelto/bench/stats")
# wrk's threads stop at their share of the requests, but wrk itself waits out
# its duration: give it 1.5 times what the cookie-less route run needs.
seconds=$(awk -v n="$requests" -v r="${route_plain_rps:-100000}" 'BEGIN {s = int(1.5 * n / r) + 2; print (s < 5 ? 5 : s)}')
ZELTO_REQUESTS=$requests ZELTO_THREADS=$threads \
  wrk -t"$threads" -c"$connections" -d"${seconds}s" -s "$here/count.lua" "http://127.0.0.1:$server_port/zelto/bench/texto" > /dev/null
after=$(curl -s "http://127.0.0.1:$server_port/zelto/bench/stats")
read -r rss0 sessions0 bytes0 <<<"$before"
read -r rss1 sessions1 bytes1 <<<"$after"
awk -v r0="$rss0" -v r1="$rss1" -v s="$sessions1" -v b="$bytes1" -v n="$requests" 'BEGIN {
  printf "\nafter %d requests without cookies: resident %.1f MiB (%.1f MiB at start), %d live sessions\n", n, r1/1024, r0/1024, s
  if (s > 0) printf "bytes per session: %.1f in the session tables, %.1f of resident growth\n", b/s, (r1-r0)*1024/s
}'
