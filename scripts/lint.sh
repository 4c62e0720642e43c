#!/usr/bin/env bash
# The style checks of CI: clang-format on every C++ file (no change allowed)
# and clang-tidy with the checks of .clang-tidy (a clang build's compile
# commands in build-tidy/).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing "${packages_build[@]}" "${packages_test[@]}" clang clang-format clang-tidy libbenchmark-dev

git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
echo "clang-format: every file as formatted"

export VAROD_REQUIRE_KVELPLOT=1
cmake -S . -B build-tidy -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DVAROD_BENCH=ON >/dev/null
# Generated sources (the layering probes) are not ours to lint.
git ls-files '*.cpp' | xargs -P"$(nproc)" -n 8 clang-tidy -p build-tidy --quiet
echo "clang-tidy: no finding"
