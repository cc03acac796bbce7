#!/usr/bin/env bash
# The main job: builds the plug-in and the host program, packs the shipped
# sample project as an archive, imports it through the host program the way
# the server's configuration service would, shows the object model it built,
# makes one change as the device's user interface would, shows that a fresh
# start loads it, and exports the changed project (demo/export.zip).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target eboconfig-host
rm -rf demo
mkdir -p demo/base demo/root
cp -r Samples/SmallHouse.root/. demo/root/ # the device's function definitions
(cd Samples/SmallHouse && zip -qr ../../demo/sample.zip .)
host=(build/Sources/Host/eboconfig-host --base demo/base --root demo/root
      --related-project 5f0c9a4e-2b7d-4c1e-9a53-0d6e8f1b2c34
      --related-device SmartServer
      --device-stack Samples/SmallHouse.devicestack.json
      --log-level 2)
echo "== import demo/sample.zip"
"${host[@]}" import demo/sample.zip
echo "== show"
"${host[@]}" show
echo "== change: the alarm project part's VdsConformity setting, made on the device"
cat > demo/change.json <<'JSON'
[ {"object": "ed3b94e7-7622-5283-9c6d-b2aa2792650d", "metadata": {"key": "VdsConformity", "value": "true"}} ]
JSON
"${host[@]}" change demo/change.json
echo "== a fresh start loads the change"
"${host[@]}" show | grep '"VdsConformity"'
echo "== export demo/export.zip"
"${host[@]}" export demo/export.zip
