#!/usr/bin/env bash
# Sets up everything and runs every test: installs the packages (those of the
# tests and benchmarks too), starts the private MariaDB, builds everything,
# loads the template database and runs CTest; then builds the fuzz targets
# with clang and runs each briefly.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
bash scripts/setup.sh --tests
# The database first: a port another program holds shows before the build.
bash scripts/db.sh start
bash scripts/build.sh
bash scripts/db.sh create zelto_template >/dev/null
eval "export $(bash scripts/db.sh env)"

# The fuzz targets: the request reader, the multipart decoder, the JSON
# reader and the waiter's body handling under libFuzzer, a short fixed-seed
# run each.
fuzz=${ZELTO_FUZZ_BUILD_DIR:-$repo/build-fuzz}
CC=clang CXX=clang++ cmake -S "$repo" -B "$fuzz" -DZELTO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$fuzz" -j"${ZELTO_BUILD_JOBS:-$(nproc)}" --target request_reader_fuzz multipart_fuzz json_reader_fuzz waiter_body_fuzz
(cd "$fuzz" && ctest --output-on-failure -j4 -R '_fuzz$')

cd "${ZELTO_BUILD_DIR:-$repo/build}"
ctest --output-on-failure -j"$(nproc)" "$@"
