#!/usr/bin/env bash
# Fails when a source folder includes a layer above its own:
#   engine < ui < db < business areas < their windows < app and ctl
# (tests may include the shared test helpers of testing/).
set -euo pipefail
cd "$(dirname "$0")/../src"
rank() {
  case "$1" in
    engine) echo 0 ;;
    ui) echo 1 ;;
    db) echo 2 ;;
    orders|parties|dispatch|consolidation|billing|documents|interchange|warehouse) echo 3 ;;
    */windows) echo 4 ;;
    app|ctl) echo 5 ;;
    *) echo 9 ;;
  esac
}
folder_of() {  # the layer a source or include path belongs to
  local p="$1"
  case "$p" in
    */windows/*) echo "${p%%/windows/*}/windows" ;;
    *) echo "${p%%/*}" ;;
  esac
}
status=0
while IFS= read -r file; do
  own=$(folder_of "$file")
  own_rank=$(rank "$own")
  while IFS= read -r inc; do
    [ -z "$inc" ] && continue
    target=$(folder_of "$inc")
    [ "$target" = testing ] && continue
    [ "$target" = "$own" ] && continue
    target_rank=$(rank "$target")
    if [ "$target_rank" -gt "$own_rank" ] || { [ "$own" = ctl ] && [ "$target" = app ]; }; then
      echo "$file includes $inc: $target is a layer above $own"
      status=1
    fi
  done < <(grep -oE '^#include "[a-z_]+/[^"]+"' "$file" | sed -E 's/^#include "([^"]+)"/\1/')
done < <(find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||' | sort)
[ $status -eq 0 ] && echo "layers: every include points down or across"
exit $status
