#!/usr/bin/env bash
# Installs what is missing, builds Rollkeep and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build --parallel "$(nproc)"

app=build/Rollkeep/rollkeep
if [ -x "$app" ]; then
  exec "$app" "$@"
fi
echo "Rollkeep's libraries are built, but its window is not yet part of this version: there is nothing to start yet."
