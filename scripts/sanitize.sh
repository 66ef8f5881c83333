#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and UBSan into a folder of its own
# (build-sanitize-<compiler>) and runs the test suite there. Any sanitizer report fails the test
# program that raised it. By hand, or in CI when time allows.
#   scripts/sanitize.sh [clang|gcc] [ctest arguments...]
# JOBS sets the build and test parallelism (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."
compiler=${1:-clang}
[ $# -gt 0 ] && shift
case "$compiler" in
  clang) cxx=clang++ ;;
  gcc) cxx=g++ ;;
  *) echo "usage: $0 [clang|gcc] [ctest arguments...]" >&2; exit 2 ;;
esac
jobs=${JOBS:-3}
dir=build-sanitize-$compiler
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$sanitizers" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" -DVELMORA_BENCH=OFF
cmake --build "$dir" --parallel "$jobs"
# Qt and fontconfig keep caches for the life of the process: leak reports would be theirs.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" "$@"
