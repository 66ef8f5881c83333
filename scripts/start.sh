#!/usr/bin/env bash
# New machine: install, build and start the program.
set -euo pipefail
here="$(dirname "$0")"
"$here/install-deps.sh"
"$here/build.sh"
exec "$here/run.sh" "$@"
