#!/usr/bin/env bash
# Sets up everything and runs the service on the private MariaDB with the demo store.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
bash scripts/setup.sh
bash scripts/build.sh
bash scripts/db.sh start
if ! bash scripts/db.sh sql -N -e "show databases like 'zelto'" | grep -q zelto; then
  bash scripts/db.sh create zelto
fi
echo "run: the private database 'zelto' with the demo store is ready on 127.0.0.1:${ZELTO_DB_PORT:-33061}"
if [ -x build/service/ZeltoWebServerSvc ]; then
  exec bash scripts/serve.sh
else
  echo "run: the service executable is not built yet; the database is running (scripts/db.sh stop ends it)"
fi
