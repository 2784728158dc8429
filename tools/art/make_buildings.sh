#!/usr/bin/env bash
# Remakes the yard's buildings: the templates, icon atlas and editor templates (plain Python), then
# one soft glTF model per building-table row (Blender, headless) from the part layout the first
# step writes, with the shop's icon of each rendered in the same run.
#     tools/art/make_buildings.sh [--previews]   (previews of every model go to tools/art/out/buildings/)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
layout="$(mktemp --suffix=.json)"
trap 'rm -f "$layout"' EXIT

python3 "$root/tools/scenes/make_buildings.py" --assets "$root/assets" --layout "$layout"
command -v blender >/dev/null || { echo "blender is needed: apt-get install blender" >&2; exit 1; }
previews=()
[ "${1:-}" = "--previews" ] && previews=(--previews "$here/out/buildings")
icons="$root/assets/resources/UI/Game/Icons/Building"
blender -b --factory-startup -P "$here/blender/building_icons.py" -- --icons "$icons" --size 96 \
    --layout "$layout" --out "$root/assets/resources" "${previews[@]}" 2>&1 \
    | grep -E '^BUILDING|Error|Traceback' | grep -v EGL || true
# Their stand-ins, stored in the files so the game need not make them at load.
baker="${BAKE_STANDINS:-$root/build/bin/bake_standins}"
[ -x "$baker" ] || { echo "build the stand-in tool first: cmake --build build --target bake_standins" >&2; exit 1; }
"$baker" "$root"/assets/resources/Entities/Build/Models/*.glb >/dev/null
