#!/usr/bin/env bash
# The per-call connection benchmark pinned like the HTTP benchmarks: our pool
# and the raw client baseline share the first half of the cores, one after the
# other in each run (the database server runs where it runs). Prints each run,
# then min / median / max of the calls per second and of the ratio.
#   bench/data/run.sh [build dir] [seconds per run] [runs]
# Starts the private database server when it is not running
# (bench/support/bench_env.sh).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$repo/build-rel}
seconds=${2:-5}
runs=${3:-3}
source "$repo/bench/support/bench_env.sh"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
taskset -c "$server_cpus" "$build/bench/data/data_bench" "$seconds" "$runs" per-call
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
