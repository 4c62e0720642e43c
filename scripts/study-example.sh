#!/usr/bin/env bash
# Install what is missing, build varod2009 and varod-study and run the example study
# (examples/study/study.toml: 30 realisations of the example fault at 120
# stations, 90 runs): plan, run on every core, collect.
#   scripts/study-example.sh [--jobs N]
# The study folder is example-study/ of the repository; the statistics, the
# empirical model beside them and the pictures land in example-study/summary/.
# Interrupted (Ctrl-C), the script goes on where it stopped when started again.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/packages.sh
install_missing "${packages_build[@]}" "${packages_study[@]}"

cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DVAROD_TESTS=OFF -DVAROD_KVELPLOT=ON >/dev/null
cmake --build build-run -j"$(nproc)" --target varod2009 varod-study

study=(build-run/src/study/varod-study)
export VAROD2009=build-run/src/driver/varod2009
"${study[@]}" plan examples/study/study.toml --folder example-study
"${study[@]}" run examples/study/study.toml --folder example-study "$@"
"${study[@]}" collect examples/study/study.toml --folder example-study
echo
echo "Pictures: example-study/summary/distance.png and example-study/summary/psa-STATION.png;"
echo "tables and what they hold: example-study/summary/README.md."
