#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test; then runs the preview's tests once more in a build without sanitizers, whose
# plain heap shows what FFmpeg (which the sanitizers do not see into) does to it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" test
cd "$root/build/test"
ctest --output-on-failure -j "$(nproc)"

preview='^(platform_graph_tests|media_filters_tests)$'
bash "$root/scripts/build.sh" plain platform_graph_tests media_filters_tests
cd "$root/build/plain"
ctest --output-on-failure -j "$(nproc)" -R "$preview"
