#!/usr/bin/env bash
# Fails when a C++ file under src/, tests/, bench/ or tools/ differs from what clang-format
# (Debian's, with the repository's .clang-format) makes of it, and lists those files.
#   scripts/check-format.sh          check every file
#   scripts/check-format.sh FILE...  check these files only
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed" >&2; exit 2; }

if (($#)); then
    files=("$@")
else
    mapfile -t files < <(find src tests bench tools -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
fi

unformatted="$(printf '%s\0' "${files[@]}" | xargs -0 -r -n 20 -P 3 sh -c '
    for f in "$@"; do clang-format --style=file "$f" | cmp -s - "$f" || echo "$f"; done' sh | sort)"

if [ -n "$unformatted" ]; then
    echo "$unformatted"
    echo "check-format: $(wc -l <<<"$unformatted") file(s) not formatted; run clang-format -i on them"
    exit 1
fi
echo "check-format: ${#files[@]} files formatted"
