#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" app
exec "$root/build/app/reelsmith" "$@"
