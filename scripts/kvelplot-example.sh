#!/usr/bin/env bash
# Install what is missing, build kvelplot and run it on the result of the
# example run.
#   scripts/kvelplot-example.sh [KVELPLOT_OPTIONS]
# Reads example-run/grfault.axyz and example-run/fort.10 (made by
# scripts/run-example.sh); the series, tables, MiniSEED files and PNG
# pictures land in example-run/kvelplot/.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/packages.sh
install_missing "${packages_build[@]}" "${packages_kvelplot[@]}"
if [[ ! -f example-run/grfault.axyz ]]; then
  echo "example-run/grfault.axyz is missing: run scripts/run-example.sh first." >&2
  exit 1
fi

cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DVAROD_TESTS=OFF -DVAROD_KVELPLOT=ON >/dev/null
cmake --build build-run -j"$(nproc)" --target kvelplot
build-run/src/kvelplot/kvelplot "$@" example-run/grfault.axyz
