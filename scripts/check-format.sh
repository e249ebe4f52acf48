#!/usr/bin/env bash
# Fails when a C or C++ source of the repository is not laid out as .clang-format says, naming
# the files; `clang-format -i FILE` mends one. Fuzz corpora are data, not sources.
#   bash scripts/check-format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
    echo "format: clang-format is not installed" >&2
    exit 1
fi
list=$(mktemp)
report=$(mktemp)
trap 'rm -f "$list" "$report"' EXIT
git ls-files -z '*.c' '*.cpp' '*.h' | grep -zv '/corpus/' >"$list"
if ! xargs -0 -P "$(nproc)" -n 64 clang-format --dry-run --Werror <"$list" 2>"$report"; then
    echo "format: not laid out as .clang-format says:" >&2
    grep -oE '^[^:]+:[0-9]+:[0-9]+: error' "$report" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
    exit 1
fi
echo "format: $(tr -cd '\0' <"$list" | wc -c) files laid out as .clang-format says"
