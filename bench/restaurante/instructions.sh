#!/usr/bin/env bash
# The instructions and allocations the service spends per request on the
# waiter routes "mesas" and "mesa/12", counted by callgrind over the whole
# process (the MariaDB client library included): deterministic, and
# unaffected by other work on the machine. Prints per route the instructions
# per request, the allocations per request (malloc, calloc and realloc calls)
# and an md5 of the answer (status line, headers but "Date" and "Set-Cookie",
# body), so that a change can be checked to leave the bytes alone.
#   bench/restaurante/instructions.sh [build dir] [requests] [warm-up]
# Needs valgrind and curl; starts the private database server and loads its
# template database when missing (bench/support/bench_env.sh).
#
# glibc copies and fills blocks of more than a few KB with string
# instructions (rep movsb, rep stosb), which callgrind counts once per byte:
# such a copy shows many times its real cost. Compare figures taken the same
# way.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$repo/build-rel}
requests=${2:-2000}
warm_up=${3:-300}
source "$repo/bench/support/bench_env.sh"

# Not pinned: callgrind runs the whole process on one core anyway.
valgrind --tool=callgrind --callgrind-out-file="$work/out.%p" \
    "$build/bench/restaurante/restaurante_bench_server" > "$work/server.out" 2> "$work/valgrind.err" &
server=$!
await_bench_server '^port ' 1500
read -r _ port _ _ < <(grep '^port ' "$work/server.out")

# `count` requests for `path` on one kept connection.
send() {  # path count
  local urls=()
  for _ in $(seq 1 "$2"); do urls+=("http://127.0.0.1:$port/zelto/restaurante/$1"); done
  curl -sf "${urls[@]}" > /dev/null
}

# Calls of the allocation functions in a callgrind dump.
allocations() {  # file
  awk '/^c?fn=\(/ { id = $1; sub(/^c?fn=/, "", id);
                     if (index($0, " ")) names[id] = substr($0, index($0, " ") + 1)
                     if ($0 ~ /^cfn=/) current = id
                     next }
       /^calls=/ { n = $1; sub(/^calls=/, "", n); calls[current] += n }
       END { total = 0; for (id in calls) if (names[id] ~ /^(malloc|calloc|realloc)$/) total += calls[id];
             print total }' "$1"
}

printf '%-8s %14s %12s  %s\n' route "instr/request" "allocs/req" "answer md5"
for route in mesas mesa/12; do
  send "$route" "$warm_up"
  callgrind_control -z "$server" > /dev/null 2>&1
  send "$route" "$requests"
  callgrind_control -d "$route" "$server" > /dev/null 2>&1
  dump=$(grep -l "^desc: Trigger: dump $route\$" "$work"/out.* | head -1)
  instructions=$(awk '/^summary:/ {print $2}' "$dump")
  answer=$(curl -sf -D - "http://127.0.0.1:$port/zelto/restaurante/$route" | tr -d '\r' |
           grep -v -i -E '^(date|set-cookie):' | md5sum | cut -d' ' -f1)
  printf '%-8s %14d %12s  %s\n' "$route" $((instructions / requests)) \
      "$(awk -v a="$(allocations "$dump")" -v n="$requests" 'BEGIN {printf "%.1f", a / n}')" "$answer"
done
