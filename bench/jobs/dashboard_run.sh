#!/usr/bin/env bash
# The home-screen dashboard "dashhome" (a privileged manager's token, periodo
# mes, one company of four) over 200,000 sales across fourteen months, under
# wrk at 1 and 16 connections, side by side with the raw MariaDB client
# running the same statements on one kept connection (the service runs every
# dashboard on its one service-wide connection). Three runs each, taking
# turns; prints min/median/max requests/s, the ratio of the medians to the
# raw rate, and the p99 latency of each run.
#   bench/jobs/dashboard_run.sh [build dir] [seconds]
# Needs wrk; starts the private database server and loads its template
# database when missing (bench/support/bench_env.sh).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$repo/build-rel}
seconds=${2:-10}
source "$repo/bench/support/bench_env.sh"
start_bench_server "$build/bench/jobs/dashboard_bench_server"

url="http://127.0.0.1:$port/zelto/jobs/dashhome"
body="token=BDSH-TOK&empresa_id=BDSH-E1&periodo=mes"
curl -sf -d "$body" "$url" | grep -q '"success":1' || { echo "dashhome answers no dashboard"; exit 1; }

stats() {  # numbers -> "min median max"
  printf '%s\n' "$@" | sort -g | paste -sd' ' | awk '{print $1, $2, $3}'
}
service() {  # connections -> requests/s of one run; its p99 latency is added to $work/p99.<connections>
  local out threads=$(( $1 < 4 ? $1 : 4 ))
  # Sixteen requests queue for the one service-wide connection: a long
  # timeout keeps the slowest in the latency figures instead of dropping them.
  out=$(WRK_BODY=$body taskset -c "$client_cpus" wrk -t"$threads" -c"$1" -d"${seconds}s" --timeout 60s --latency \
          -s "$repo/bench/jobs/post_form.lua" "$url")
  grep -q 'Socket errors\|Non-2xx' <<< "$out" && echo "wrk reports errors at $1 connections: $out" >&2
  awk '$1 == "99%" {printf "%s ", $2}' <<< "$out" >> "$work/p99.$1"
  awk '/Requests\/sec/ {print $2}' <<< "$out"
}
raw() {  # -> rounds/s of one run on one kept connection
  taskset -c "$server_cpus" "$build/bench/jobs/dashboard_raw_sql_bench" "$database" 1 "$seconds" \
    | awk '/queries\/s/ {print $2}'
}
row() {  # name "service min med max" "raw min med max"
  read -r s1 s2 s3 <<< "$2"
  read -r r1 r2 r3 <<< "$3"
  printf '%-18s %8.1f %8.1f %8.1f   %8.1f %8.1f %8.1f   %6.2f\n' "$1" "$s1" "$s2" "$s3" "$r1" "$r2" "$r3" \
    "$(echo "$s2 / $r2" | bc -l)"
}

# The three kinds of run take turns, so a change in the machine's load
# between runs falls on all of them alike.
ones=() sixteens=() raws=()
: > "$work/p99.1"
: > "$work/p99.16"
for _ in 1 2 3; do
  ones+=("$(service 1)")
  sixteens+=("$(service 16)")
  raws+=("$(raw)")
done
one=$(stats "${ones[@]}")
sixteen=$(stats "${sixteens[@]}")
rawrate=$(stats "${raws[@]}")
printf '%-18s %26s   %26s   %6s\n' route "service req/s min/med/max" "raw SQL q/s min/med/max" ratio
row "dashhome c=1" "$one" "$rawrate"
row "dashhome c=16" "$sixteen" "$rawrate"
echo "p99 at 1 connection (three runs): $(cat "$work/p99.1")"
echo "p99 at 16 connections (three runs): $(cat "$work/p99.16")"
