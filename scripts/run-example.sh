#!/usr/bin/env bash
# Install what is missing, build varod2009 and run it on the example control
# file in a scratch folder.
#   scripts/run-example.sh [CONTROL_FILE]   (default examples/tavra2x-in.csv)
# The results land in example-run/ of the repository.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing "${packages_build[@]}"
top=$(pwd)
control=$(realpath "${1:-examples/tavra2x-in.csv}")

cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DVAROD_TESTS=OFF -DVAROD_KVELPLOT=OFF >/dev/null
cmake --build build-run -j"$(nproc)" --target varod2009

mkdir -p example-run
cd example-run
# The program asks for the control file's name at its prompt.
echo "$control" | "$top/build-run/src/driver/varod2009"
echo
echo "Results are in $top/example-run: grfault.axyz (spectra), fort.10 (parameter log) and the CSV diagnostics."
