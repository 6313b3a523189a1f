#!/usr/bin/env bash
# Formats the tracked C++ sources in place by .clang-format. With --check it changes nothing,
# lists the files that would change and fails when there are any.
# Needs clang-format 14 (Debian 12: apt-get install clang-format); other versions break lines
# differently.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
    "") check=0 ;;
    --check) check=1 ;;
    *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
if ! command -v clang-format >/dev/null; then
    echo "format: clang-format is not installed (apt-get install clang-format)" >&2
    exit 2
fi
version=$(clang-format --version | grep -oE 'version [0-9]+' | grep -oE '[0-9]+')
[ "$version" = 14 ] || echo "format: clang-format $version, not 14: lines may break differently" >&2
jobs=${REELSMITH_JOBS:-$(nproc)}

if [ "$check" -eq 0 ]; then
    git ls-files -z -- '*.cpp' '*.h' '*.c' | xargs -0 -r -n 16 -P "$jobs" clang-format -i
    exit 0
fi
# A formatted copy compared file by file (clang-format's own --dry-run also flags some files it
# would leave as they are).
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
git ls-files -z -- '*.cpp' '*.h' '*.c' | xargs -0 -r cp --parents -t "$copy"
cp .clang-format "$copy/"
(cd "$copy" && find . -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 |
    xargs -0 -r -n 16 -P "$jobs" clang-format -i)
drift=$(git ls-files -- '*.cpp' '*.h' '*.c' | while IFS= read -r f; do
            cmp -s "$f" "$copy/$f" || echo "$f"
        done)
[ -z "$drift" ] && exit 0
echo "$drift"
echo "format: $(echo "$drift" | wc -l) files differ from .clang-format; scripts/format.sh formats them" >&2
exit 1
