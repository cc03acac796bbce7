#!/usr/bin/env bash
# Builds twice (plain and with ASan+UBSan) and runs the tests of both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DEBO_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
# The leak checker's walk of the dynamic TLS of the dlopen'ed plug-in reads
# a broken block list with this glibc and crashes at exit ("Tracer caught
# signal 11"), depending on the module's layout; it skips TLS as a root
# instead. That can only add leak reports, never hide one.
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=use_tls=0 ctest --test-dir build-asan --output-on-failure -j"$jobs"
