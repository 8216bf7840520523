#!/usr/bin/env bash
# Fails when a tracked C++ source is not formatted with the repository's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.h' '*.hpp' '*.cpp' '*.cc')
if ! clang-format --dry-run -Werror "${files[@]}" 2>/tmp/format.$$; then
    grep -E '^[^ ].*: (error|warning):' /tmp/format.$$ | cut -d: -f1 | sort -u | sed 's/^/needs clang-format: /' >&2
    rm -f /tmp/format.$$
    exit 1
fi
rm -f /tmp/format.$$
echo "format: ${#files[@]} files follow .clang-format"
