#!/usr/bin/env bash
# Configures and builds into build/<kind>: "app" (the program) or "test" (tests with sanitizers).
set -euo pipefail
kind=${1:-app}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/$kind"
case "$kind" in
    app)  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    test) flags=(-DCMAKE_BUILD_TYPE=Debug -DREELSMITH_TESTS=ON -DREELSMITH_SANITIZE=ON) ;;
    tsan) flags=(-DCMAKE_BUILD_TYPE=Debug -DREELSMITH_TESTS=ON -DREELSMITH_TSAN=ON) ;;
    bench) flags=(-DCMAKE_BUILD_TYPE=Release -DREELSMITH_BENCH=ON) ;;
    *) echo "usage: $0 [app|test|tsan|bench]" >&2; exit 2 ;;
esac
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
cmake -S "$root" -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
