#!/usr/bin/env bash
# Builds the fuzz targets with clang in their own folder and runs each for a
# bounded time. A crash, a leak or a hang fails the run; its input is kept in
# FOLDER/artifacts to be added to the corpus once the fault is fixed.
#   tests/fuzz/fuzz.sh FOLDER [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
folder=${1:?build folder}
seconds=${2:-60}
targets=()
for corpus in tests/fuzz/corpus/*/; do targets+=("$(basename "$corpus")"); done

cmake -S . -B "$folder" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$folder" -j "$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null

mkdir -p "$folder/artifacts"
for name in "${targets[@]}"; do
  mkdir -p "$folder/corpus/$name"
  echo "== fuzz_$name for $seconds s"
  status=0
  "$folder/fuzz_$name" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=1024 -max_len=2048 \
      -dict="tests/fuzz/$name.dict" -artifact_prefix="$folder/artifacts/$name-" -print_final_stats=1 \
      "$folder/corpus/$name" "tests/fuzz/corpus/$name" >"$folder/fuzz_$name.log" 2>&1 || status=$?
  grep -E '^(#[0-9]+[[:space:]]+(INITED|DONE)|Done |stat::number_of_executed_units|==[0-9]+==|SUMMARY)' \
      "$folder/fuzz_$name.log" || true
  if [ "$status" -ne 0 ]; then
    echo "fuzz_$name failed; see $folder/fuzz_$name.log and $folder/artifacts" >&2
    exit 1
  fi
done
