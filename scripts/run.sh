#!/usr/bin/env bash
# Sets up what the service needs and runs it on the private MariaDB with the
# demo store. Builds the service executable alone (scripts/test.sh builds the
# tests, fuzz targets and benchmarks). Ctrl+C stops the service; the private
# MariaDB keeps running (scripts/db.sh stop ends it).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
bash scripts/setup.sh
# The database first: a port another program holds shows at once, not after
# the build, and the server is up by the time the build ends.
bash scripts/db.sh start
port=${ZELTO_PORT:-8999}
if timeout 2 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port" 2>/dev/null; then
  echo "run: port $port on 127.0.0.1 is taken by another program; set ZELTO_PORT to a free port" >&2
  exit 1
fi
ZELTO_BUILD_TARGETS=ZeltoWebServerSvc bash scripts/build.sh
if ! bash scripts/db.sh sql -N -e "show databases like 'zelto'" | grep -q zelto; then
  bash scripts/db.sh create zelto
fi
echo "run: the private database 'zelto' with the demo store is ready on 127.0.0.1:$(bash scripts/db.sh port)"
exec bash scripts/serve.sh
