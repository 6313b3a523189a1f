#!/usr/bin/env bash
# The folders keep their layers: a source file includes from its own folder or from a lower layer
# only (folders of one layer stay apart too), except a component interface (i_zo_*.h, header only),
# and the given test programs, which link the core or the engine alone, need no display library.
# Usage: layers_test.sh <source root> <test program>...
set -uo pipefail
root=$1
shift

declare -A rank=([platform]=0 [protobuf]=1 [resources]=1 [app]=2 [engine]=3 [externals]=3
                 [playlist]=4 [player]=5 [ui]=6 [program]=7)
failures=0

for folder in "${!rank[@]}"; do
    while IFS=: read -r file line target header; do
        if [ -z "${rank[$target]+set}" ]; then
            echo "$file:$line: includes from $target/, which is no layer"
        elif [ "$target" != "$folder" ] && [ "${rank[$target]}" -ge "${rank[$folder]}" ] &&
             [[ "$header" != i_zo_*.h ]]; then
            echo "$file:$line: $folder/ includes from $target/, which is not below it"
        else
            continue
        fi
        failures=$((failures + 1))
    done < <(cd "$root" && grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/[^"]*"' "$folder" |
             sed -E 's|^([^:]*):([0-9]+):.*"([a-z_]+)/([^"]*)"$|\1:\2:\3:\4|')
done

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
