#!/usr/bin/env bash
# Configures and builds Velmora into build/ (ccache when present, all cores or VELMORA_JOBS).
set -euo pipefail
cd "$(dirname "$0")/.."
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build build --parallel "${VELMORA_JOBS:-$(nproc)}"
