#!/usr/bin/env bash
# Installs what is missing, builds Rollkeep and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

# Qt's own message for a missing display is an abort with a plugin list.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Rollkeep needs a graphical display and none was found (DISPLAY and WAYLAND_DISPLAY are unset); to run it on a virtual one: xvfb-run -a bash scripts/run.sh" >&2
  exit 1
fi

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build --parallel "$(nproc)" --target rollkeep

exec build/Rollkeep/rollkeep "$@"
