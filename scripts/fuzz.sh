#!/usr/bin/env bash
# Builds the libFuzzer programs of tests/fuzz with clang, AddressSanitizer and UBSan into
# build-fuzz and runs each target for the given number of seconds (default 120), one after the
# other, with a corpus folder of its own under build-fuzz/corpus.
#   scripts/fuzz.sh [seconds per target] [target...]   (targets: filter date money settings sql)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(filter date money settings sql)
jobs=${JOBS:-3}
dir=build-fuzz
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DVELMORA_FUZZ=ON -DVELMORA_BENCH=OFF
cmake --build "$dir" --parallel "$jobs" --target $(printf 'velmora_fuzz_%s ' "${targets[@]}")
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for t in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$t"
  "$dir/tests/velmora_fuzz_$t" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -print_final_stats=1 "$dir/corpus/$t"
done
