#!/usr/bin/env bash
# Build kvelplot and run it on the result of the example run.
#   scripts/kvelplot-example.sh [KVELPLOT_OPTIONS]
# Reads example-run/grfault.axyz and example-run/fort.10 (made by
# scripts/run-example.sh); the series, tables, MiniSEED files and PNG
# pictures land in example-run/kvelplot/.
set -euo pipefail
cd "$(dirname "$0")/.."

# kvelplot needs FFTW, PLplot with its cairo (PNG) driver and libmseed, found
# by pkg-config.
have_libs=true
command -v pkg-config >/dev/null 2>&1 || have_libs=false
$have_libs && pkg-config --exists fftw3 plplot mseed || have_libs=false
compgen -G "/usr/lib*/*/plplot*/drivers/cairo.so" >/dev/null ||
  compgen -G "/usr/lib*/plplot*/drivers/cairo.so" >/dev/null || have_libs=false
if ! $have_libs; then
  echo "kvelplot needs FFTW, PLplot (with its cairo driver) and libmseed. On Debian or Ubuntu install them with:" >&2
  echo "  sudo apt-get install pkg-config libfftw3-dev libplplot-dev plplot-driver-cairo libmseed-dev" >&2
  exit 1
fi
if [[ ! -f example-run/grfault.axyz ]]; then
  echo "example-run/grfault.axyz is missing: run scripts/run-example.sh first." >&2
  exit 1
fi

cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DVAROD_TESTS=OFF -DVAROD_KVELPLOT=ON >/dev/null
cmake --build build-run -j"$(nproc)" --target kvelplot
build-run/src/kvelplot/kvelplot "$@" example-run/grfault.axyz
