#!/usr/bin/env bash
# Installs what the builds, tests, benchmarks and tools need (Debian packages).
set -euo pipefail
packages=(
  build-essential cmake ninja-build googletest libbenchmark-dev
  g++-mingw-w64-x86-64-posix wine64 wine
  libsndfile1-dev libliquid-dev libfftw3-dev python3 python3-numpy python3-scipy
  clang libclang-rt-14-dev
  libopenal-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
