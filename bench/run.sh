#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs the one named, or all of
# them. Each folder of bench/ is one benchmark; its program is
# bench_<folder name>.
# Usage: bash bench/run.sh [name]
# ROLLKEEP_BENCH_BUILD names the build folder (default: build-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ROLLKEEP_BENCH_BUILD:-build-bench}

names=()
for list in bench/*/CMakeLists.txt; do
  names+=("$(basename "$(dirname "$list")")")
done
if [ $# -gt 1 ]; then
  echo "usage: bash bench/run.sh [name]" >&2
  exit 2
fi
if [ $# -eq 1 ]; then
  if [ ! -f "bench/$1/CMakeLists.txt" ]; then
    echo "no benchmark named '$1'; the benchmarks are: ${names[*]}" >&2
    exit 2
  fi
  names=("$1")
fi

bash scripts/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DROLLKEEP_BUILD_BENCH=ON >/dev/null
targets=()
for name in "${names[@]}"; do
  targets+=("bench_$name")
done
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"
for name in "${names[@]}"; do
  echo "== $name"
  "$build/bench/$name/bench_$name"
done
