#!/usr/bin/env bash
# Installs the Debian packages the build and the service need; with --tests
# also those only the tests and benchmarks need (clang and its libFuzzer
# runtime for the fuzz targets, RapidJSON, wrk, nginx and bc for the
# benchmarks).
# Skips what is installed; safe to run again.
#   scripts/setup.sh [--tests]
set -euo pipefail

packages=(
  build-essential cmake pkg-config git ca-certificates
  libgtest-dev libgmock-dev googletest
  libboost-dev
  libmariadb-dev mariadb-server mariadb-client
  nlohmann-json3-dev
  libzip-dev zip unzip
  libjpeg62-turbo-dev
  libssl-dev
  libcurl4-openssl-dev
  libsystemd-dev
  curl
)
test_packages=(
  clang libclang-rt-14-dev  # fuzz targets (libFuzzer)
  rapidjson-dev libsimdjson-dev  # benchmarks only: the JSON readers compared
  wrk nginx-light  # bench/web: load generator and baseline server
  bc  # benchmark scripts: ratios
)
case "${1:-}" in
  --tests) packages+=("${test_packages[@]}") ;;
  "") ;;
  *) sed -n '2,7p' "$0"; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # The server packages (MariaDB, nginx) must not start system-wide servers:
  # the project runs its own private ones.
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\nexit 101\n' > /usr/sbin/policy-rc.d
    chmod +x /usr/sbin/policy-rc.d
    trap 'rm -f /usr/sbin/policy-rc.d' EXIT
  fi
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
echo "setup: all packages present"
