#!/bin/sh
# lilv (as LV2 hosts use it) lists every factory preset of the built bundle.
# Usage: check-lv2-presets.sh LV2_FOLDER URI VELORN_RENDER
set -eu
folder=$1 uri=$2 render=$3

listed=$(LV2_PATH="$folder" lv2info "$uri" | sed -n '/Presets:/,/^[^ \t]/p')
expected=$(XDG_DATA_HOME=/nonexistent "$render" --list-presets | sed -n 's|^[^:]* / \([^:]*\):.*|\1|p')
count=0 missing=0

while IFS= read -r name; do
    count=$((count + 1))
    if ! printf '%s\n' "$listed" | grep -qx "[[:space:]]*$name"; then
        echo "lv2info does not list the preset '$name'"
        missing=$((missing + 1))
    fi
done <<NAMES
$expected
NAMES

if [ "$count" -lt 25 ] || [ "$missing" -ne 0 ]; then
    echo "$missing of $count factory presets missing"
    exit 1
fi

echo "lv2info lists all $count factory presets"
