#!/usr/bin/env bash
# Sets up everything and runs every test: installs the packages, builds,
# starts the private MariaDB, loads the template database and runs CTest.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
bash scripts/setup.sh
bash scripts/build.sh
bash scripts/db.sh start
bash scripts/db.sh create zelto_template >/dev/null
eval "export $(bash scripts/db.sh env)"
cd "${ZELTO_BUILD_DIR:-$repo/build}"
ctest --output-on-failure -j"$(nproc)" "$@"
