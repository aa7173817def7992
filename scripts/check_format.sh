#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ source is not formatted as .clang-format
# says (clang-format -i FILE formats one).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is not installed" >&2; exit 1; }
# Each difference is reported as "FILE:LINE:COLUMN: error: code should be
# clang-formatted"; the files are what is left of those lines.
if report=$(git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror 2>&1); then
  echo "format: every tracked source is formatted"
  exit 0
fi
files=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$report" |
  sort -u)
if [[ -z $files ]]; then
  echo "$report" >&2  # clang-format failed for another reason
  exit 1
fi
sed 's/^/not formatted: /' <<<"$files" >&2
echo "format: $(wc -l <<<"$files") file(s); run clang-format -i on them" >&2
exit 1
