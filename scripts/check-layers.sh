#!/usr/bin/env bash
# Fails when a source folder includes a layer above its own:
#   engine < ui < db < business areas < their windows < app and ctl
# An area's windows/ folder is a layer above the area itself, so a headless
# area folder includes neither its own windows nor another area's; windows
# include headless areas and other areas' windows. Tests may include the
# shared test helpers of testing/. Also fails when code outside the engine
# includes an engine header that is not public.
set -euo pipefail
cd "$(dirname "$0")/.."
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
includes() {  # the project includes of a file, as written
  grep -oE '^#include "[a-z_]+/[^"]+"' "$1" | sed -E 's/^#include "([^"]+)"/\1/' || true
}
sources() { find "$@" \( -name '*.cpp' -o -name '*.h' \) | sort; }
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
      echo "src/$file includes $inc: $target is a layer above $own"
      status=1
    fi
  done < <(includes "src/$file")
done < <(cd src && sources . | sed 's|^\./||')

# The engine's public headers are listed in src/engine/public_headers.txt.
# Everything outside the engine includes only those, and so do they
# themselves; the engine's own sources and tests include what they like, and
# so do the fuzz targets, which feed bytes straight to the engine's decoders.
public=" $(grep -v '^#' src/engine/public_headers.txt | tr '\n' ' ') "
while IFS= read -r file; do
  case "$file" in
    src/engine/*) [[ "$public" == *" ${file#src/engine/} "* ]] || continue ;;
  esac
  while IFS= read -r inc; do
    case "$inc" in engine/*) ;; *) continue ;; esac
    if [[ "$public" != *" ${inc#engine/} "* ]]; then
      echo "$file includes $inc: a header private to the engine"
      status=1
    fi
  done < <(includes "$file")
done < <(sources src bench testing)

[ $status -eq 0 ] && echo "layers: every include points down or across, and into the engine only through its public headers"
exit $status
