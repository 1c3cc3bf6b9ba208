#!/usr/bin/env bash
# Installs every Debian package the build, the service, the tests and the
# benchmarks need. Skips what is installed; safe to run again.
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
  clang libclang-rt-14-dev  # fuzz targets (libFuzzer)
  rapidjson-dev  # benchmarks only
  wrk nginx-light  # bench/web: load generator and baseline server
)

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
  # The server package must not start a system-wide server: the project runs
  # its own private one under the build folder.
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\nexit 101\n' > /usr/sbin/policy-rc.d
    chmod +x /usr/sbin/policy-rc.d
    trap 'rm -f /usr/sbin/policy-rc.d' EXIT
  fi
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
echo "setup: all packages present"
