#!/usr/bin/env bash
# The folders keep their layers. Every folder holding sources is one layer, one CMake target of its
# own CMakeLists.txt, and ranked below; a source file includes from its own folder or from a folder
# of a lower rank only (folders of one rank stay apart), in either include form. With --libraries,
# each layer's static library in that build folder links with the layers below it alone: every
# symbol it needs from the program's own code is defined in it or in a library of a lower rank.
# The given test programs, which link the core or the engine alone, need no display library.
# Usage: layers_test.sh <source root> [--libraries <build folder>] <test program>...
set -uo pipefail
root=$1
shift
build=
if [ "${1:-}" = --libraries ]; then
    build=$2
    shift 2
fi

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

# The first folder of every layer: an include that starts with one is the program's own, in
# whichever form it is written; others (<vector>, <QtCore/QString>, <boost/...>) are not.
declare -A own=()
for folder in "${!rank[@]}"; do own[${folder%%/*}]=1; done

# Every include line, in either form and with any spacing, read as file:line:form:path.
include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]*("[^"]*"|<[^>]*>)'
include_parts='^([^:]*):([0-9]+):[^"<]*(["<])[[:space:]]*([^">]*[^">[:space:]])[[:space:]]*[">]$'
while IFS=: read -r file line form include; do
    folder=${file%/*}
    target=${include%/*}
    # A name without a folder is a file beside the includer or a generated one; an angle include
    # outside the program's folders is a system or third-party header.
    [ "$target" = "$include" ] && continue
    [ "$form" = '<' ] && [ -z "${own[${include%%/*}]+set}" ] && continue
    if [ -z "${rank[$target]+set}" ]; then
        echo "$file:$line: includes from $target/, which is no layer"
    elif [ "$target" != "$folder" ] && [ "${rank[$target]}" -ge "${rank[$folder]}" ]; then
        echo "$file:$line: $folder/ includes from $target/, which is not below it"
    else
        continue
    fi
    failures=$((failures + 1))
done < <(cd "$root" && for folder in "${!rank[@]}"; do
             printf '%s\0' "$folder"/*.cpp "$folder"/*.h "$folder"/*.c
         done | xargs -0 grep -sHnoE "$include_line" | sed -E "s|$include_parts|\\1:\\2:\\3:\\4|")

# Each layer's library links with the libraries below it alone: an undefined symbol of a library
# that the program's own code defines (in a library, or in the objects of the program and its
# modules) must be defined in that library or in one of a lower rank. Symbols that nothing of ours
# defines come from the system and third-party libraries.
if [ -n "$build" ]; then
    if ! command -v nm >/dev/null || ! command -v c++filt >/dev/null; then
        echo "the library check needs nm and c++filt (binutils)"
        failures=$((failures + 1))
    fi
    libraries=()
    for folder in "${!rank[@]}"; do
        found=("$build/$folder"/lib*.a)
        if [ -f "${found[0]}" ]; then
            libraries+=("${found[@]}")
        elif [ -f "$root/$folder/CMakeLists.txt" ] &&
             grep -qE 'add_library\([^ )]+ STATIC' "$root/$folder/CMakeLists.txt"; then
            echo "$folder/ builds a static library, but $build/$folder holds none"
            failures=$((failures + 1))
        fi
    done
    if [ "${#libraries[@]}" -eq 0 ]; then
        echo "$build holds no library of a layer"
        failures=$((failures + 1))
    fi
    ranks=$(for folder in "${!rank[@]}"; do echo "$folder ${rank[$folder]}"; done)
    # The objects of the program and of the modules; those of the libraries are in their archives.
    skip=(-path ./tests)
    for library in "${libraries[@]}"; do
        name=${library##*/lib}
        skip+=(-o -path "*/CMakeFiles/${name%.a}.dir")
    done
    objects=$(cd "$build" && find . \( "${skip[@]}" \) -prune -o -name '*.o' -print)
    while read -r library symbol folders; do
        echo "${library#"$build"/} needs $(echo "$symbol" | c++filt)," \
             "defined only in $folders, which is not below it"
        failures=$((failures + 1))
    done < <({
        for library in "${libraries[@]}"; do
            folder=${library#"$build"/}
            # U: needed; w and v: weak references that may stay unresolved; the rest: defined.
            nm -g "$library" | awk -v lib="$library" -v folder="${folder%/*}" '
                NF >= 2 && $(NF - 1) !~ /^[wv]$/ {
                    print ($(NF - 1) == "U" ? "U" : "D"), folder, $NF, lib
                }'
        done
        # The program and the modules define symbols too (a library needing one of them would not
        # link alone); their folder gives their rank.
        if [ -n "$objects" ]; then
            (cd "$build" && echo "$objects" | xargs nm -g -A --defined-only) |
                awk '{ split($1, at, "/CMakeFiles/"); print "D", substr(at[1], 3), $NF }'
        fi
    } | awk -v ranks="$ranks" '
        BEGIN {
            n = split(ranks, lines, "\n")
            for (i = 1; i <= n; ++i) { split(lines[i], f, " "); rank[f[1]] = f[2] }
        }
        function rankof(folder) { return folder in rank ? rank[folder] + 0 : 1000 }
        $1 == "D" {
            if (!($3 in lowest) || rankof($2) < lowest[$3]) lowest[$3] = rankof($2)
            if (!(($3, $2) in defined)) { defined[$3, $2] = 1; where[$3] = where[$3] " " $2 "/" }
            next
        }
        $1 == "U" { needs[$4, $3] = $2 }
        END {
            for (key in needs) {
                split(key, k, SUBSEP)
                folder = needs[key]
                if (!(k[2] in lowest) || (k[2], folder) in defined) continue
                if (lowest[k[2]] < rankof(folder)) continue
                print k[1], k[2], substr(where[k[2]], 2)
            }
        }' | sort)
fi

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
