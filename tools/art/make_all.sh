#!/usr/bin/env bash
# Remakes all the game's art: the JSON models, dresses and effects (plain Python), then the
# skinned glTF puppies (Blender, headless) with their stored stand-ins (build/bin/bake_standins), then the buildings. Previews and a contact sheet go to tools/art/out/.
#     tools/art/make_all.sh [--no-previews]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$here/out"

python3 "$here/make_puppies.py" --out "$root/assets/resources"

command -v blender >/dev/null || { echo "blender is needed: apt-get install blender python3-numpy" >&2; exit 1; }
previews=(--previews "$out")
[ "${1:-}" = "--no-previews" ] && previews=()
blender -b --factory-startup -P "$here/blender/puppies.py" -- --out "$root/assets/resources" "${previews[@]}" \
    2>&1 | grep -E '^PUPPY|Error|Traceback' | grep -v EGL || true
# The puppies' stand-ins, stored in their files so the game need not make them at load.
baker="${BAKE_STANDINS:-$root/build/bin/bake_standins}"
[ -x "$baker" ] || { echo "build the stand-in tool first: cmake --build build --target bake_standins" >&2; exit 1; }
"$baker" "$root"/assets/resources/Entities/Characters/Models/CH_*.glb | sed 's|^.*/||'
python3 "$here/check_models.py" --resources "$root/assets/resources"
if [ ${#previews[@]} -gt 0 ]; then
    sheet=()
    for n in 01 02 03 04 05 06 07 08 09 010 011 012 013 014 015 016; do sheet+=("$out/CH_$n.png"); done
    blender -b --factory-startup -P "$here/blender/contact_sheet.py" -- "$out/puppies.png" 4 "${sheet[@]}" >/dev/null 2>&1
    echo "contact sheet: $out/puppies.png"
fi
"$here/make_buildings.sh"
