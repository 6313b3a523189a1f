#!/usr/bin/env bash
# Configures and builds into build/<kind>: "app" (the program), "test" (tests with sanitizers) or
# "plain" (tests without them); further arguments name the only targets to build.
set -euo pipefail
kind=${1:-app}
targets=("${@:2}")
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/$kind"
case "$kind" in
    app)  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    test) flags=(-DCMAKE_BUILD_TYPE=Debug -DREELSMITH_TESTS=ON -DREELSMITH_SANITIZE=ON) ;;
    plain) flags=(-DCMAKE_BUILD_TYPE=Debug -DREELSMITH_TESTS=ON) ;;
    tsan) flags=(-DCMAKE_BUILD_TYPE=Debug -DREELSMITH_TESTS=ON -DREELSMITH_TSAN=ON) ;;
    bench) flags=(-DCMAKE_BUILD_TYPE=Release -DREELSMITH_BENCH=ON) ;;
    *) echo "usage: $0 [app|test|plain|tsan|bench] [target...]" >&2; exit 2 ;;
esac
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
# Hits across clones of the tree: paths below the root are hashed relative to it.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
cmake -S "$root" -B "$build" "${flags[@]}" >/dev/null
# REELSMITH_JOBS limits the parallel compiles (default: one per core).
cmake --build "$build" -j "${REELSMITH_JOBS:-$(nproc)}" ${targets[@]+--target "${targets[@]}"}
