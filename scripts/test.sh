#!/usr/bin/env bash
# Sets up everything and runs every test: installs the packages (those of the
# tests and benchmarks too), starts the private MariaDB, builds everything,
# loads the template database; builds the fuzz targets with clang and runs
# each briefly; builds the server, data and waiter tests under ASan and UBSan
# and runs them; then runs CTest.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
bash scripts/setup.sh --tests
# The database first: a port another program holds shows before the build.
bash scripts/db.sh start
# Every build of the test command fails on a warning in the project's own code.
bash scripts/build.sh -DZELTO_WARNINGS_AS_ERRORS=ON
bash scripts/db.sh create zelto_template >/dev/null
eval "export $(bash scripts/db.sh env)"

# The fuzz targets: the request reader, the multipart decoder, the JSON
# reader and the waiter's body handling under libFuzzer, a short fixed-seed
# run each.
fuzz=${ZELTO_FUZZ_BUILD_DIR:-$repo/build-fuzz}
CC=clang CXX=clang++ cmake -S "$repo" -B "$fuzz" -DZELTO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZELTO_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$fuzz" -j"${ZELTO_BUILD_JOBS:-$(nproc)}" --target request_reader_fuzz multipart_fuzz json_reader_fuzz waiter_body_fuzz
(cd "$fuzz" && ctest --output-on-failure -j4 -R '_fuzz$')

# The tests of the HTTP server, the data layer and the waiter again under
# AddressSanitizer and UBSan, with the database fault tests (the whole service
# under load while its database stops, kills, renames and locks), in a build
# of their own: a use-after-free, a leak or undefined behaviour fails the run.
# A test binary joins by adding its target name to the list.
asan=${ZELTO_ASAN_BUILD_DIR:-$repo/build-asan}
asan_tests="http_tests web_tests session_tests dataset_tests json_tests saver_tests store_files_tests restaurante_tests fault_tests"
ZELTO_BUILD_DIR=$asan ZELTO_BUILD_TARGETS=$asan_tests bash scripts/build.sh -DZELTO_SANITIZE=ON -DZELTO_WARNINGS_AS_ERRORS=ON
(cd "$asan" && ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j"$(nproc)" -R "^(${asan_tests// /|})\$")

cd "${ZELTO_BUILD_DIR:-$repo/build}"
ctest --output-on-failure -j"$(nproc)" "$@"
