#!/usr/bin/env bash
# Configures and builds the project into build/ (or $ZELTO_BUILD_DIR).
#   scripts/build.sh [extra cmake -D options]
# ZELTO_BUILD_TARGETS (blank-separated) builds only those targets, for
# instance "ZeltoWebServerSvc"; unset builds everything (the tests and the
# benchmarks too). ZELTO_BUILD_JOBS sets the parallel jobs (default: the
# number of processors).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZELTO_BUILD_DIR:-$repo/build}
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE="${ZELTO_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
targets=()
for target in ${ZELTO_BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build" -j"${ZELTO_BUILD_JOBS:-$(nproc)}" "${targets[@]}"
