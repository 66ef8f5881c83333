#!/usr/bin/env bash
# Installs the Debian packages Velmora builds, runs and tests with.
# Idempotent: when every package is already installed it does nothing.
set -euo pipefail
packages=(cmake make ninja-build g++ qt6-base-dev qt6-serialport-dev libsqlite3-dev
          libgtest-dev libgmock-dev libbenchmark-dev fonts-noto-cjk xvfb xauth ccache sqlite3
          poppler-utils clang-format qt6-translations-l10n postgresql libpq-dev)
# The trial-balance benchmark times the plain-text accounting tool `ledger` on the same book; it
# is no dependency of the program and comes only when asked for: VELMORA_BENCH_TOOLS=1.
if [ "${VELMORA_BENCH_TOOLS:-0}" = 1 ]; then
  packages+=(ledger)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${packages[@]}"
