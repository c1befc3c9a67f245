#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from what clang-format makes of
# it with the repository's .clang-format; names each such file.
set -euo pipefail
cd "$(dirname "$0")/.."

format=$(command -v clang-format || command -v clang-format-14 || true)
if [ -z "$format" ]; then
    echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi

unformatted=()
while IFS= read -r -d '' file; do
    if ! "$format" --dry-run --Werror "$file" >/dev/null 2>&1; then
        unformatted+=("$file")
    fi
done < <(git ls-files -z -- '*.h' '*.cpp')

if [ ${#unformatted[@]} -gt 0 ]; then
    echo "check-format: these files differ from clang-format's layout (run clang-format -i on them):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
echo "check-format: every C++ file is formatted"
