#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=Debug -DROLLKEEP_SANITIZE=ON -DBUILD_TESTING=ON \
  -DBUILD_SHARED_LIBS=ON >/dev/null
cmake --build build-tests --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-tests --output-on-failure --parallel "$(nproc)"
