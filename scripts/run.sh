#!/usr/bin/env bash
# Starts the program built by build.sh. Arguments go to the program
# (first: a company directory, second: the private directory).
set -euo pipefail
cd "$(dirname "$0")/.."
exec build/src/app/Velmora "$@"
