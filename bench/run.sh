#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs the one named (or all of them).
# Usage: bash bench/run.sh [name]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DROLLKEEP_BUILD_BENCH=ON >/dev/null
cmake --build build-bench --parallel "$(nproc)"
for program in build-bench/bench/*/bench_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  name=$(basename "$program")
  if [ $# -eq 0 ] || [ "bench_$1" = "$name" ]; then
    echo "== $name"
    "$program"
  fi
done
