#!/usr/bin/env bash
# What clients that send slowly or send a lot cost the server, in resident
# memory (/proc/<server>/status):
#  1. The HTTP layer alone (http_bench_server): CLIENTS connections each send
#     the first HEADER_BYTES of a request whose header never ends
#     (idle_connections). Printed: the server's resident memory before and
#     while they are held, the growth per connection, and how many were kept
#     and how many refused (503: the budget for unfinished headers is full).
#  2. The manager app's approval answer (secure_bench_server, route
#     "confirmaction", which writes its body into an UPDATE): BODIES bodies of
#     BODY_BYTES sent at once (body_senders), once of letters (stored) and once
#     of single quotes (every quote doubled, the statement is longer than the
#     database server takes: refused). Printed: the server's resident memory
#     before, its peak while they were handled (the peak is reset first), and
#     the answers.
#   bench/web-http/request_memory.sh [build dir]
# Environment: CLIENTS (10000), HEADER_BYTES (64100), BODIES (3), BODY_BYTES
# (62914560, 60 MiB). Starts the private database server and loads its
# template database when missing (bench/support/bench_env.sh).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$repo/build-rel}
clients=${CLIENTS:-10000}
header_bytes=${HEADER_BYTES:-64100}
bodies=${BODIES:-3}
body_bytes=${BODY_BYTES:-62914560}
for bin in web-http/http_bench_server web-http/idle_connections web-http/body_senders secure/secure_bench_server; do
  [ -x "$build/bench/$bin" ] || { echo "bench: build first ($build/bench/$bin missing)"; exit 1; }
done
ulimit -n "$(ulimit -Hn)"
source "$repo/bench/support/bench_env.sh"

kib() { awk -v k="$2" '$1 == k ":" { print $2 }' "/proc/$1/status"; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }

echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"

# 1. Unfinished headers.
mkdir -p "$work/static"
"$build/bench/web-http/http_bench_server" 0 "$work/static" > "$work/http.out" &
server=$!
for _ in $(seq 1 100); do grep -q '^listening' "$work/http.out" 2>/dev/null && break; sleep 0.1; done
http_port=$(awk '/^listening/ { print $3 }' "$work/http.out")
sleep 0.5
before=$(kib "$server" VmRSS)
fifo=$work/hold
mkfifo "$fifo"
"$build/bench/web-http/idle_connections" "$http_port" "$clients" /hello "$header_bytes" < "$fifo" > "$work/held.out" &
holder=$!
exec 9> "$fifo"
for _ in $(seq 1 1200); do grep -q "ready\|failed" "$work/held.out" 2>/dev/null && break; sleep 0.1; done
grep -q ready "$work/held.out" || { cat "$work/held.out"; exit 1; }
held=$(kib "$server" VmRSS)
read -r _ _ _ kept _ refused < "$work/held.out"
echo "unfinished headers: $clients clients x $header_bytes bytes: kept $kept, refused $refused"
echo "  server resident: $(mib "$before") before, $(mib "$held") while held" \
     "(+$(mib $(( held - before ))), $(( (held - before) / clients )) KiB a client)"
exec 9>&-
wait "$holder" || true
kill "$server"; wait "$server" 2>/dev/null || true
server=""

# 2. Large bodies into a statement.
start_bench_server "$build/bench/secure/secure_bench_server"
bash "$repo/scripts/db.sh" sql -D "$database" -e "insert into liberacaoremota (liberacaoremota_id, usuario_id,
  empresa_id, datahora, descontosolicitado, action, mensagem, flagliberado, flagexcluido) values
  ('BENCH-BODY', 'BENCH-GERENTE', 'E1', now(), 0, 'actBenchCorpo', 'Corpo grande', '0', '0')"
url=/zelto/secure/confirmaction/BENCH-BODY
for fill in a "'"; do
  sleep 1
  echo 5 > "/proc/$server/clear_refs"  # the peak from here on
  before=$(kib "$server" VmRSS)
  "$build/bench/web-http/body_senders" "$port" "$bodies" "$body_bytes" "$fill" "$url" \
      "auth-token: BENCH-TOKEN-GERENTE" > "$work/bodies.out"
  peak=$(kib "$server" VmHWM)
  echo "bodies: $bodies x $body_bytes bytes of \"$fill\" to confirmaction"
  echo "  server resident: $(mib "$before") before, peak $(mib "$peak")" \
       "(+$(mib $(( peak - before ))), $(awk -v p=$(( peak - before )) -v b="$body_bytes" -v n="$bodies" \
       'BEGIN { printf "%.2f", p * 1024 / b / n }') times the bodies' size)"
  sed 's/^/  /' "$work/bodies.out" | sort | uniq -c
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
