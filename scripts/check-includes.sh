#!/usr/bin/env bash
# Fails when a file includes from a layer above its own or from a module beside
# it. What a folder may include is read from src/CMakeLists.txt: its own folder
# and every library its velmora_library(... DEPS ...) line links, followed down.
# tests/<folder> may include what src/<folder> may, plus tests/support;
# tests/support may include what src/report may. Includes that climb out of their
# folder ("../x.h") are refused everywhere.
#   scripts/check-includes.sh        checks src/ and tests/, prints each fault
set -euo pipefail
cd "$(dirname "$0")/.."

# "folder dep dep ..." per library, from the velmora_library calls (which may
# run over several lines).
deps="$(awk '
  /velmora_library\(/ { open = 1; line = "" }
  open { line = line " " $0 }
  open && /\)/ {
    open = 0
    sub(/.*velmora_library\(/, "", line); sub(/\).*/, "", line)
    n = split(line, w, /[ \t]+/); out = ""
    for (i = 1; i <= n; i++) {
      if (w[i] == "" || w[i] == "DEPS") continue
      if (out == "") { out = w[i]; continue }
      if (w[i] ~ /^velmora_/) { sub(/^velmora_/, "", w[i]); out = out " " w[i] }
    }
    print out
  }' src/CMakeLists.txt)"

folders="$(cut -d' ' -f1 <<<"$deps" | tr '\n' ' ')"

# The folders `$1` may include: itself and the closure of its DEPS.
allowed() {
    local todo=("$1") seen=" " f d
    while ((${#todo[@]})); do
        f="${todo[0]}"
        todo=("${todo[@]:1}")
        [[ "$seen" == *" $f "* ]] && continue
        seen+="$f "
        for d in $(awk -v f="$f" '$1 == f { for (i = 2; i <= NF; i++) print $i }' <<<"$deps"); do
            todo+=("$d")
        done
    done
    echo "$seen"
}

faults=0
# check FILE "ALLOWED FOLDERS"
check() {
    local file="$1" ok="$2" target first
    local re='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*)[">]'
    while IFS= read -r line; do
        [[ "$line" =~ $re ]] || continue
        target="${BASH_REMATCH[1]}"
        if [[ "$target" == *..* ]]; then
            echo "$file: #include \"$target\" climbs out of its folder"
            faults=$((faults + 1))
            continue
        fi
        [[ "$target" == */* ]] || continue
        first="${target%%/*}"
        # Only our own folders are judged; <QtCore/QString> and the like pass.
        [[ " $folders support " == *" $first "* ]] || continue
        if [[ " $ok " != *" $first "* ]]; then
            echo "$file: #include \"$target\" points to $first/, which ${file%/*}/ may not use"
            faults=$((faults + 1))
        fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$file" || true)
}

for folder in $folders; do
    ok="$(allowed "$folder")"
    for dir in "src/$folder" "tests/$folder"; do
        [ -d "$dir" ] || continue
        extra=""
        [[ "$dir" == tests/* ]] && extra=" support"
        while IFS= read -r -d '' file; do
            check "$file" "$ok$extra"
        done < <(find "$dir" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
    done
done
support_ok="$(allowed report) support"
while IFS= read -r -d '' file; do
    check "$file" "$support_ok"
done < <(find tests/support -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if ((faults)); then
    echo "check-includes: $faults include(s) against the layering (base <- store <- ui <- report <- core <- modules <- shell <- app)"
    exit 1
fi
echo "check-includes: every include points down"
