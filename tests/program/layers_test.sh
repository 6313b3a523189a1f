#!/usr/bin/env bash
# The folders keep their layers. Every folder holding sources is one layer, one CMake target of its
# own CMakeLists.txt, and ranked below; a source file includes from its own folder or from a folder
# of a lower rank only (folders of one rank stay apart). The given test programs, which link the
# core or the engine alone, need no display library.
# Usage: layers_test.sh <source root> <test program>...
set -uo pipefail
root=$1
shift

declare -A rank=([platform]=0 [platform/display]=1 [platform/graph]=1 [platform/graph_runtime]=2
                 [protobuf]=3 [resources]=3 [resources/lang]=3 [resources/tools/embed_deflated]=3
                 [resources/tools/resource_compiler]=3 [app]=4 [app_ui]=5 [engine]=6
                 [externals/lav]=6 [externals/skin_controls]=6 [externals/lav/audio]=7
                 [externals/lav/splitter]=7 [externals/lav/video]=7 [playlist]=7 [player/filters]=8
                 [player/graph]=9 [player]=10 [ui/shared]=11 [ui/track_list]=12 [ui/dialogs]=13
                 [ui/encoding]=14 [ui/player]=14 [ui/main]=15 [ui]=16 [program/registration]=17
                 [program]=18)
failures=0

# Every folder of the program's sources is a layer with its own build file.
while read -r folder; do
    if [ -z "${rank[$folder]+set}" ]; then
        echo "$folder/ holds sources but is no layer"
        failures=$((failures + 1))
    elif [ ! -f "$root/$folder/CMakeLists.txt" ]; then
        echo "$folder/ holds sources but builds no target of its own"
        failures=$((failures + 1))
    fi
done < <(cd "$root" && find . -path ./tests -prune -o -path ./bench -prune -o -path './build*' -prune -o \
             -path ./.git -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print |
         sed -E 's|^\./||' | grep / | sed -E 's|/[^/]*$||' | sort -u)

while IFS=: read -r file line include; do
    folder=${file%/*}
    target=${include%/*}
    if [ -z "${rank[$target]+set}" ]; then
        echo "$file:$line: includes from $target/, which is no layer"
    elif [ "$target" != "$folder" ] && [ "${rank[$target]}" -ge "${rank[$folder]}" ]; then
        echo "$file:$line: $folder/ includes from $target/, which is not below it"
    else
        continue
    fi
    failures=$((failures + 1))
done < <(cd "$root" && for folder in "${!rank[@]}"; do
             grep -noE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/[^"]*"' "$folder"/*.cpp "$folder"/*.h "$folder"/*.c 2>/dev/null
         done | sed -E 's|^([^:]*):([0-9]+):.*"([^"]*)"$|\1:\2:\3|')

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
