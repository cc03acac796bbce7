#!/usr/bin/env bash
# Installs the Debian packages the build and the demo need, where missing;
# with --fuzz also clang 16 and its libFuzzer runtime (scripts/fuzz.sh):
# Debian 12's default clang 14 lacks std::source_location.
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  libboost1.81-all-dev libboost-json1.81-dev
  libpugixml-dev libfmt-dev nlohmann-json3-dev
  libhowardhinnant-date-dev tzdata
  libarchive-dev
  libgtest-dev
  zip unzip tar gzip
)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang-16 libclang-rt-16-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
