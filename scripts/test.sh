#!/usr/bin/env bash
# Install what is missing, configure, build and run every test with ctest.
#   scripts/test.sh             optimised build in build/
#   scripts/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build in build-sanitize/
#   scripts/test.sh --tsan      ThreadSanitizer build with clang in build-tsan/ (OpenMP's
#                               race detector, Archer, loaded into its runtime)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

mode=${1:-}
install_missing "${packages_build[@]}" "${packages_test[@]}"
[[ $mode == --tsan ]] && install_missing clang libomp-14-dev
# With the packages in place, kvelplot and varod-study must build, not be skipped.
export VAROD_REQUIRE_KVELPLOT=1

build=build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAROD_WERROR=ON -DVAROD_TESTS=ON)
exclude=()
case "$mode" in
  --sanitize)
    build=build-sanitize
    options+=(-DVAROD_SANITIZE=ON)
    ;;
  --tsan)
    build=build-tsan
    options+=(-DVAROD_TSAN=ON -DCMAKE_CXX_COMPILER=clang++)
    archer=$(ls /usr/lib/llvm-*/lib/libarcher.so 2>/dev/null | sort -V | tail -n 1)
    export OMP_TOOL_LIBRARIES=$archer
    export TSAN_OPTIONS="halt_on_error=1 ignore_noninstrumented_modules=1"
    # A file-size limit also limits the sanitizer's own files.
    exclude=(-E FileSizeLimit)
    ;;
  "") ;;
  *) echo "usage: scripts/test.sh [--sanitize|--tsan]" >&2; exit 1 ;;
esac

cmake -S . -B "$build" "${options[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "${exclude[@]}"
