#!/usr/bin/env bash
# The bridge benchmarks: (1) the terminal and general loads of the bench store
# beside the server's SELECT ... INTO OUTFILE plus the zip tool, and (2) the
# terminal package downloaded through "getcarga" under wrk beside a private
# nginx serving the same file. Three runs each; min/median/max and the ratio
# of the medians.
#   bench/bridge/run.sh [build dir] [seconds] [runs]
# ZELTO_BENCH_NICE (e.g. -10, as root) runs every measured program at that
# priority, so other work on a shared machine disturbs both sides less.
# BRIDGE_BENCH=loads or BRIDGE_BENCH=download runs only that half.
# Needs wrk, nginx and zip; starts the private database server and loads its
# template database when missing (bench/support/bench_env.sh).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$repo/build-rel}
seconds=${2:-10}
runs=${3:-3}
connections=16
threads=${WRK_THREADS:-4}
priority=${ZELTO_BENCH_NICE:-0}
source "$repo/bench/support/bench_env.sh"
nginx_pid=""
trap '[ -n "$nginx_pid" ] && kill $nginx_pid 2>/dev/null; [ -n "$server" ] && kill $server 2>/dev/null;
      wait 2>/dev/null || true; rm -rf "$work"' EXIT
pinned() { local cpus=$1; shift; taskset -c "$cpus" nice -n "$priority" "$@"; }

echo "machine: $cores cores; service, nginx and the load generators on cores $server_cpus, wrk on $client_cpus;" \
  "priority $priority; load average $(cut -d' ' -f1-3 /proc/loadavg)"

# ---- 1. loads
parts=${BRIDGE_BENCH:-both}
[ "$parts" != download ] && pinned "$server_cpus" "$build/bench/bridge/bridge_load_bench" "$runs"
[ "$parts" = loads ] && exit 0

# ---- 2. download
# The bench server builds its own copy of the store and generates the package
# before it answers, which takes longer than start_bench_server waits.
taskset -c "$server_cpus" nice -n "$priority" "$build/bench/bridge/bridge_bench_server" > "$work/server.out" &
server=$!
await_bench_server '^package ' 1500
read -r _ port _ database < <(grep '^port ' "$work/server.out")
read -r _ package size < <(grep '^package ' "$work/server.out")
echo
echo "package: $package ($size bytes), database $database"

# nginx as a private instance: its own prefix, configuration and temp folders,
# its workers (as many as the service has cores) running as nobody, so the
# file is linked into a folder they may read.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
ngx="$work/nginx"
mkdir -p "$ngx/html" "$ngx/tmp"
chmod 755 "$work" "$ngx" "$ngx/html"
ln "$package" "$ngx/html/cargapdv.zip" 2>/dev/null || cp "$package" "$ngx/html/cargapdv.zip"
chmod 644 "$ngx/html/cargapdv.zip"
nginx_port=$(free_port)
cat > "$ngx/nginx.conf" <<CONF
worker_processes $half;
user nobody nogroup;
pid $ngx/nginx.pid;
error_log $ngx/error.log warn;
events { worker_connections 1024; }
http {
    access_log off;
    sendfile on;
    tcp_nopush on;
    keepalive_requests 100000000;
    default_type application/zip;
    client_body_temp_path $ngx/tmp/body;
    proxy_temp_path $ngx/tmp/proxy;
    fastcgi_temp_path $ngx/tmp/fastcgi;
    uwsgi_temp_path $ngx/tmp/uwsgi;
    scgi_temp_path $ngx/tmp/scgi;
    server {
        listen 127.0.0.1:$nginx_port;
        root $ngx/html;
    }
}
CONF
taskset -c "$server_cpus" nice -n "$priority" nginx -p "$ngx" -c "$ngx/nginx.conf" -e "$ngx/error.log" -g 'daemon off;' &
nginx_pid=$!

ours_url="http://127.0.0.1:$port/zelto/bridge/getcarga/11222333000181/PDV"
nginx_url="http://127.0.0.1:$nginx_port/cargapdv.zip"
for _ in $(seq 1 50); do curl -sf -o /dev/null "$nginx_url" && break; sleep 0.1; done
for url in "$ours_url" "$nginx_url"; do
  got=$(curl -sf -o "$work/check.zip" -w '%{size_download}' "$url") || { echo "no answer from $url"; exit 1; }
  cmp -s "$work/check.zip" "$package" || { echo "$url did not send the package ($got bytes)"; exit 1; }
done

cpu_ticks() {  # pid... -> their user + system time so far, in clock ticks (all threads)
  local total=0 pid fields
  for pid in "$@"; do
    read -r -a fields < <(sed 's/.*) //' "/proc/$pid/stat")
    total=$((total + fields[11] + fields[12]))
  done
  echo "$total"
}
measure() {  # url pid... -> "MB/s CPU-ms-per-request" (wrk's Transfer/sec, 1 MB = 2^20 bytes; the pids' CPU time)
  local url=$1 before after out
  shift
  before=$(cpu_ticks "$@")
  out=$(pinned "$client_cpus" wrk -t"$threads" -c"$connections" -d"${seconds}s" "$url")
  after=$(cpu_ticks "$@")
  awk -v ticks=$((after - before)) -v hz="$(getconf CLK_TCK)" '/requests in/ {n = $1} /Transfer\/sec/ {
    v = $2; unit = v; sub(/[0-9.]+/, "", unit); sub(/[A-Za-z]+$/, "", v)
    mb = v * ((unit == "GB") ? 1024 : (unit == "KB") ? 1 / 1024 : (unit == "B") ? 1 / 1048576 : 1) }
    END { printf "%.1f %.3f", mb, n ? ticks * 1000 / hz / n : 0 }' <<< "$out"
}
stats() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[1], v[int((NR + 1) / 2)], v[NR]}'; }
ours=() theirs=() ours_cpu=() theirs_cpu=() ratios=()
for _ in $(seq 1 "$runs"); do  # interleaved, so a busy moment of the machine hits both
  read -r mb cpu <<< "$(measure "$ours_url" "$server")"
  ours+=("$mb") ours_cpu+=("$cpu")
  read -r mb cpu <<< "$(measure "$nginx_url" "$nginx_pid" $(pgrep -P "$nginx_pid"))"
  theirs+=("$mb") theirs_cpu+=("$cpu")
  ratios+=("$(echo "${ours[-1]} / $mb" | bc -l)")
done
read -r o1 o2 o3 <<< "$(stats "${ours[@]}")"
read -r n1 n2 n3 <<< "$(stats "${theirs[@]}")"
read -r r1 r2 r3 <<< "$(stats "${ratios[@]}")"
read -r _ oc _ <<< "$(stats "${ours_cpu[@]}")"
read -r _ nc _ <<< "$(stats "${theirs_cpu[@]}")"
echo
echo "download of the terminal package, wrk -t$threads -c$connections -d${seconds}s, $runs runs"
printf '  %-34s %9s %9s %9s   %s\n' "MB/s" min median max "CPU ms per request (median)"
printf '  %-34s %9.1f %9.1f %9.1f   %.3f\n' "getcarga (TBridgeServer)" "$o1" "$o2" "$o3" "$oc"
printf '  %-34s %9.1f %9.1f %9.1f   %.3f\n' "nginx, same file, sendfile on" "$n1" "$n2" "$n3" "$nc"
printf '  ratio ours / nginx (medians): %.2f   target >= 0.90\n' "$(echo "$o2 / $n2" | bc -l)"
printf '  ratio within each run (back to back): min %.2f median %.2f max %.2f\n' "$r1" "$r2" "$r3"
