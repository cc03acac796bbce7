#!/usr/bin/env bash
# Builds with ThreadSanitizer in build-tsan/ and runs the tests there; any
# data race report fails the test that shows it. Further arguments go to
# ctest (for example -R SaveRoundTrip). Run by hand, not in CI: the build
# and the instrumented run take long.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
jobs=$(nproc)
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEBO_TSAN=ON >/dev/null
cmake --build build-tsan -j"$jobs"
# halt_on_error: the first report ends the program, so that the test fails.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --test-dir build-tsan --output-on-failure -j"$jobs" "$@"
