#!/usr/bin/env bash
# Runs the libFuzzer program over project files for SECONDS (default 600):
# builds it with clang 16 in build-fuzz/, starts from the sample's files and the
# inputs kept in Tests/Fuzz/Corpus/, keeps what it learns in fuzz-corpus/
# and writes any crasher into fuzz-artifacts/. Further arguments go to
# libFuzzer (for example -jobs=4 -workers=4; each job logs into fuzz-N.log).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
bash scripts/setup-deps.sh --fuzz
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-16 -DEBO_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target project-file-fuzz
mkdir -p fuzz-corpus fuzz-artifacts
# The element names the loader knows, as a dictionary for the mutations.
sed -n 's/^EBO_TAG([^,]*, *\("[^"]*"\)).*/\1/p' Sources/Libraries/EboConfigLib/Loader/ProcessorTags.def \
  > build-fuzz/project-files.dict
build-fuzz/Tests/Fuzz/project-file-fuzz fuzz-corpus Samples/SmallHouse Tests/Fuzz/Corpus \
  -dict=build-fuzz/project-files.dict -max_total_time="$seconds" -artifact_prefix=fuzz-artifacts/ "$@"
