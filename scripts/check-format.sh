#!/usr/bin/env bash
# Fails when a C++ source of the repository differs from what clang-format
# makes of it with the repository's .clang-format. To mend: run
#   git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
if git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror 2>/tmp/vantrel-format.$$; then
  rm -f /tmp/vantrel-format.$$
  echo "format: every source matches .clang-format"
else
  grep -E '^[^ ].*: (error|warning):' /tmp/vantrel-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
  rm -f /tmp/vantrel-format.$$
  exit 1
fi
