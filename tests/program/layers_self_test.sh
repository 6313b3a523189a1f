#!/usr/bin/env bash
# The layer check fails on what it is there to find: each case plants one include in a small tree
# (or two small libraries in a build folder) and expects the check to pass or to name the plant.
# Usage: layers_self_test.sh <layers_test.sh> <caller library> <callee library>
set -uo pipefail
check=$1
caller=$2
callee=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect <pass|fail> <what> <command>...: runs the check and compares its verdict.
expect() {
    local want=$1 what=$2
    shift 2
    local out rc
    out=$("$@" 2>&1)
    rc=$?
    if [ "$want" = pass ] && { [ "$rc" -ne 0 ] || [[ "$out" != *"layers kept"* ]]; }; then
        echo "FAIL: $what: expected to pass, got: $out"
        failures=$((failures + 1))
    elif [ "$want" = fail ] && { [ "$rc" -eq 0 ] || [[ "$out" != *"$plant"* ]]; }; then
        echo "FAIL: $what: expected a failure naming $plant, got: $out"
        failures=$((failures + 1))
    fi
}

# The folder, the file and the include line of each planted source.
includes=(
    "pass|ui|a.cpp|#include \"platform/b.h\""
    "pass|ui|a.cpp|#include <platform/b.h>"
    "pass|platform|b.cpp|#include <vector>"
    "pass|platform|b.cpp|#include <QtCore/QString>"
    "pass|platform|b.cpp|#include \"b.h\""
    "fail|platform|b.cpp|#include \"ui/a.h\""
    "fail|platform|b.cpp|#include <ui/a.h>"
    "fail|platform|b.cpp|  #  include<ui/a.h>"
    "fail|platform/display|c.cpp|#include <platform/graph/d.h>"
    "fail|platform|b.cpp|#include \"elsewhere/e.h\""
)
for case in "${includes[@]}"; do
    IFS='|' read -r want folder file line <<<"$case"
    tree=$work/tree
    rm -rf "$tree"
    for layer in platform platform/display platform/graph ui; do
        mkdir -p "$tree/$layer"
        touch "$tree/$layer/CMakeLists.txt"
    done
    printf '%s\nint Planted() { return 0; }\n' "$line" >"$tree/$folder/$file"
    plant="$folder/$file:1:"
    expect "$want" "$line in $folder/" bash "$check" "$tree"
done

# The folders of the calling and of the called library in a build folder.
libraries=(
    "pass|ui|platform"
    "fail|platform|ui"
    "fail|platform/display|platform/graph"
)
for case in "${libraries[@]}"; do
    IFS='|' read -r want calling called <<<"$case"
    tree=$work/empty
    build=$work/build
    rm -rf "$tree" "$build"
    mkdir -p "$tree" "$build/$calling" "$build/$called"
    cp "$caller" "$build/$calling/"
    cp "$callee" "$build/$called/"
    plant="$calling/$(basename "$caller") needs PlantedCallee(int)"
    expect "$want" "$calling/ calling $called/" bash "$check" "$tree" --libraries "$build"
done

[ "$failures" -eq 0 ] && echo "the layer check finds every plant"
exit $((failures > 0))
