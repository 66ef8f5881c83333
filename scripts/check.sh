#!/usr/bin/env bash
# New machine: install, build and run every test.
set -euo pipefail
here="$(dirname "$0")"
"$here/install-deps.sh"
"$here/build.sh"
"$here/test.sh"
