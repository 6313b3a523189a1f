#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test; then runs the preview's tests and the road tests
# once more in a build without sanitizers: its plain heap shows what FFmpeg (which the sanitizers
# do not see into) does to it, and its speed meets the program's own timers as a user's build does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/format.sh" --check
bash "$root/scripts/build.sh" test
cd "$root/build/test"
ctest --output-on-failure -j "$(nproc)"

plain=(platform_graph_tests media_filters_tests road_tests road_e2e_tests playback_road_tests
       program_run_tests settings_editors_tests language_coverage_tests)
bash "$root/scripts/build.sh" plain "${plain[@]}"
cd "$root/build/plain"
ctest --output-on-failure -j "$(nproc)" -R "^($(IFS='|'; echo "${plain[*]}"))\$"
