#!/usr/bin/env bash
# The folders keep their layers: a source file includes from its own folder or from a lower layer
# only (folders of one layer stay apart too), except a component interface (i_zo_*.h, header only),
# and the given test programs, which link the core or the engine alone, need no display library.
# A folder's layer is that of the nearest ranked folder holding it: platform/display/ ranks apart
# from platform/.
# Usage: layers_test.sh <source root> <test program>...
set -uo pipefail
root=$1
shift

declare -A rank=([platform]=0 [platform/display]=1 [platform/graph]=1 [platform/graph_runtime]=2
                 [protobuf]=3 [resources]=3 [app]=4 [app_ui]=5 [engine]=6 [externals]=6
                 [playlist]=7 [player/filters]=8 [player/graph]=9 [player]=10
                 [ui/shared]=11 [ui/track_list]=12 [ui/dialogs]=13 [ui/encoding]=14 [ui/player]=14
                 [ui/main]=15 [ui]=16 [program]=17)
failures=0

# Sets layer to the nearest ranked folder holding the folder $1, or to "" when none does.
layer_of() {
    local path=$1
    while [ -n "$path" ] && [ -z "${rank[$path]+set}" ]; do
        if [[ "$path" == */* ]]; then path=${path%/*}; else path=""; fi
    done
    layer=$path
}

declare -A top=()
for folder in "${!rank[@]}"; do
    top[${folder%%/*}]=1
done

while IFS=: read -r file line include; do
    layer_of "${file%/*}"
    folder=$layer
    layer_of "${include%/*}"
    target=$layer
    header=${include##*/}
    if [ -z "$target" ]; then
        echo "$file:$line: includes from ${include%%/*}/, which is no layer"
    elif [ "$target" != "$folder" ] && [ "${rank[$target]}" -ge "${rank[$folder]}" ] &&
         [[ "$header" != i_zo_*.h ]]; then
        echo "$file:$line: $folder/ includes from $target/, which is not below it"
    else
        continue
    fi
    failures=$((failures + 1))
done < <(cd "$root" && grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/[^"]*"' "${!top[@]}" |
         sed -E 's|^([^:]*):([0-9]+):.*"([^"]*)"$|\1:\2:\3|')

for program in "$@"; do
    if [ ! -f "$program" ]; then
        echo "$program: no such test program"
        failures=$((failures + 1))
        continue
    fi
    display=$(readelf -d "$program" | grep NEEDED | grep -oE 'lib(Qt6|X11|xcb|GL|EGL)[^]]*' | tr "\n" " ")
    if [ -n "$display" ]; then
        echo "$(basename "$program") needs display libraries: $display"
        failures=$((failures + 1))
    fi
done

[ "$failures" -eq 0 ] && echo "layers kept"
exit $((failures > 0))
