#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer,
# libFuzzer) in build-fuzz/ and runs each for a number of seconds, one at a time.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     default: 60 s, list_read and control_run
# The working corpus lives in build-fuzz/corpus/TARGET, seeded with the repo's
# control files and fuzz/seeds/TARGET; inputs that break a property are written
# to build-fuzz/artifacts/ (keep them in fuzz/regression/TARGET, where every
# test run replays them). Exits non-zero when a target finds something.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(list_read control_run)

build=$root/build-fuzz
CXX=${CXX_FUZZ:-clang++} cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAROD_FUZZ=ON \
  -DVAROD_TESTS=OFF -DVAROD_KVELPLOT=OFF -DCMAKE_CXX_COMPILER="${CXX_FUZZ:-clang++}" >/dev/null
cmake --build "$build" -j2 --target "${targets[@]/%/_fuzz}" >/dev/null

controls=(examples/*.csv tests/reference/*/control.csv tests/input/*/control.csv tests/input/stops/*.csv)
mkdir -p "$build/artifacts"
status=0
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t
  mkdir -p "$corpus"
  cp fuzz/seeds/"$t"/* fuzz/regression/"$t"/* "$corpus"/ 2>/dev/null || true
  for c in "${controls[@]}"; do
    name=$(echo "$c" | tr '/' '_')
    if [[ $t == list_read ]]; then
      # First byte 0: the reads in the order of a control file.
      { printf '\000'; cat "$c"; } >"$corpus/$name"
    else
      cp "$c" "$corpus/$name"
    fi
  done
  echo "fuzzing $t for $seconds s"
  # Absolute paths: the whole-run target works in its own scratch folder.
  if ! "$build/fuzz/${t}_fuzz" "$corpus" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
      -max_len=65536 -print_final_stats=1 -dict=fuzz/control.dict \
      -artifact_prefix="$build/artifacts/${t}-" 2>"$build/$t.log"; then
    status=1
    tail -n 60 "$build/$t.log"
  fi
  # Executions and coverage (edges, features) of the run.
  grep -E '^(#[0-9]+.*DONE|Done [0-9]+ runs)' "$build/$t.log" || true
done
exit $status
