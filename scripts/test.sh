#!/usr/bin/env bash
# Configure, build and run every test with ctest.
#   scripts/test.sh             optimised build in build/
#   scripts/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAROD_WERROR=ON -DVAROD_TESTS=ON)
if [[ "${1:-}" == "--sanitize" ]]; then
  build=build-sanitize
  options+=(-DVAROD_SANITIZE=ON)
fi

cmake -S . -B "$build" "${options[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
