#!/usr/bin/env bash
# Builds the plug-in and the host program, puts the shipped sample project
# into a fresh demo folder and lets the host program load and show it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target eboconfig-host
rm -rf demo
mkdir -p demo/base/0 demo/root
cp -r Samples/SmallHouse/. demo/base/0/
printf 0 > demo/base/activedir
build/Sources/Host/eboconfig-host --base demo/base --root demo/root \
  --related-project 5f0c9a4e-2b7d-4c1e-9a53-0d6e8f1b2c34 \
  --related-device SmartServer \
  --device-stack Samples/SmallHouse.devicestack.json \
  "${@:-show}"
