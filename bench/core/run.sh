#!/usr/bin/env bash
# The tills' lookups on the core endpoint under wrk, keep-alive, with and
# without the session cookie, side by side with the raw MariaDB client
# running the same SQL in a loop over kept connections: "produtocodigo/" with
# a product code, a tax barcode and a box barcode (two queries), and
# "pessoa/" with a CPF, and what the till asks during a sale: the customer's
# store credit ("getcreditopessoa/") and credit limit ("limitecliente/").
# Prints requests/s, p99 and the ratio to the raw rate. Then invoices
# pre-sales one after the other through "faturarprevenda" beside the same work
# by hand (UPDATE, SELECT ... INTO OUTFILE, zip) and prints both p50 and p99.
#   bench/core/run.sh [build dir] [connections] [seconds]
# CORE_CASES picks lookups by kind (default: all of them, "none" for none),
# CORE_INVOICES the invoicings per side (default 500, 0 skips them), RUNS the
# runs each figure is the best of (default 3).
# Needs wrk and zip; starts the private database server and loads its
# template database when missing (bench/support/bench_env.sh).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$repo/build-rel}
connections=${2:-64}
seconds=${3:-10}
threads=${WRK_THREADS:-4}
runs=${RUNS:-3}
invoices=${CORE_INVOICES:-500}
source "$repo/bench/support/bench_env.sh"
start_bench_server "$build/bench/core/core_bench_server"
base="http://127.0.0.1:$port/zelto/core"

# wrk_run URL SCRIPT -> "requests/s p99_ms", the run with the best rate of $runs
wrk_run() {
  local best="0 0" out rps p99
  for _ in $(seq 1 "$runs"); do
    out=$(taskset -c "$client_cpus" wrk -t"$threads" -c"$connections" -d"${seconds}s" --latency \
          -H "Accept: text/html" -s "$2" "$1")
    if grep -q 'Non-2xx\|Socket errors' <<<"$out"; then grep 'Non-2xx\|Socket errors' <<<"$out" >&2; fi
    rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
    p99=$(awk '$1=="99%" {v=$2; if (v ~ /us$/) {sub(/us/,"",v); v/=1000} else if (v ~ /ms$/) {sub(/ms/,"",v)} else if (v ~ /s$/) {sub(/s/,"",v); v*=1000}; print v}' <<<"$out")
    best=$(awk -v b="$best" -v r="$rps" -v p="$p99" 'BEGIN {split(b, x, " "); if (r > x[1]) print r, p; else print b}')
  done
  echo "$best"
}
raw() {  # kind -> lookups/s, the best of $runs runs, as many client threads as the service has cores
  local best=0 r
  for _ in $(seq 1 "$runs"); do
    r=$(taskset -c "$server_cpus" "$build/bench/core/core_raw_sql_bench" "$database" "$1" "$half" "$seconds" \
        | awk '/queries\/s/ {print $2}')
    best=$(awk -v b="$best" -v r="$r" 'BEGIN {print (r > b) ? r : b}')
  done
  echo "$best"
}

cases=("code produtocodigo/BENCH01" "ean produtocodigo/7891000100103" "box produtocodigo/17891000100100"
       "cpf pessoa/52998224725" "credit getcreditopessoa/BENCH-E1/BENCH-PS" "limit limitecliente/BENCH-E1/BENCH-PS")
if [ -n "${CORE_CASES:-}" ]; then
  picked=()
  for c in "${cases[@]}"; do [[ " $CORE_CASES " == *" ${c%% *} "* ]] && picked+=("$c"); done
  cases=("${picked[@]}")
fi
for c in "${cases[@]}"; do
  read -r _ path <<<"$c"
  # The envelope of a lookup, or the limit as a number (a blocked or unknown customer has 0).
  curl -sf -H "Accept: text/html" "$base/$path" | grep -qE '"success":1|^[1-9][0-9]*[,.]' ||
    { echo "$path finds nothing"; exit 1; }
done

[ ${#cases[@]} -gt 0 ] && printf '%-40s %-7s %12s %9s %12s %7s\n' route cookie "req/s" "p99 ms" "raw SQL/s" ratio
for c in "${cases[@]}"; do
  read -r kind path <<<"$c"
  raw_rate=$(raw "$kind")
  for mode in cookie plain; do
    read -r rps p99 <<<"$(wrk_run "$base/$path" "$repo/bench/web/$mode.lua")"
    printf '%-40s %-7s %12.0f %9.2f %12.0f %7.2f\n' "$path" "$([ $mode = cookie ] && echo yes || echo no)" \
      "$rps" "$p99" "$raw_rate" "$(awk -v a="$rps" -v b="$raw_rate" 'BEGIN {print a / b}')"
  done
done

# One till invoicing pre-sales of 20 items, sequentially, the client on the
# wrk cores (its zip runs too); a fresh range of pre-sales for each run.
if [ "$invoices" -gt 0 ]; then
  printf '\n%-24s %9s %9s %9s %9s %7s %7s\n' "faturarprevenda" "p50 ms" "p99 ms" "hand p50" "hand p99" "p50 x" "p99 x"
  for r in $(seq 1 "$runs"); do
    out=$(taskset -c "$client_cpus" "$build/bench/core/core_invoice_bench" "$port" "$database" \
          $(( (r - 1) * 2 * invoices + 1 )) "$invoices")
    read -r _ _ p50 _ p99 <<<"$(grep '^service' <<<"$out")"
    read -r _ _ h50 _ h99 <<<"$(grep '^by-hand' <<<"$out")"
    printf '%-24s %9.2f %9.2f %9.2f %9.2f %7.2f %7.2f\n' "run $r ($invoices each)" "$p50" "$p99" "$h50" "$h99" \
      "$(awk -v a="$p50" -v b="$h50" 'BEGIN {print a / b}')" "$(awk -v a="$p99" -v b="$h99" 'BEGIN {print a / b}')"
  done
fi
