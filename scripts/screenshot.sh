#!/usr/bin/env bash
# Takes a picture of the program's main window on a virtual X screen: builds nothing, runs the
# program of build/<kind> (default "app") in a throw-away home, waits for it and saves the screen.
#   scripts/screenshot.sh <out.png> [kind] [program arguments...]
# With --progress the picture shows the progress dialog over the main window while a conversion
# runs: the road tests of build/<kind> (default "test") convert generated clips and take it.
#   scripts/screenshot.sh --progress <out.png> [kind]
# With --preview the picture shows a generated clip playing in the preview: the program starts with
# the clip in its list, and a click on its row and on Play starts it (needs ffmpeg and xdotool).
#   scripts/screenshot.sh --preview <out.png> [kind]
set -euo pipefail
if [ "${1:-}" = "--preview" ]; then
    out=$(realpath -m "${2:?usage: $0 --preview <out.png> [kind]}")
    root=$(cd "$(dirname "$0")/.." && pwd)
    program="$root/build/${3:-app}/reelsmith"
    [ -x "$program" ] || { echo "no program at $program; build it first" >&2; exit 1; }
    command -v xdotool >/dev/null || { echo "xdotool is missing (apt-get install xdotool)" >&2; exit 1; }
    home=$(mktemp -d)
    trap 'rm -rf "$home"' EXIT
    ffmpeg -v error -f lavfi -i testsrc2=size=640x360:rate=25:duration=30 -f lavfi -i sine=frequency=440:duration=30 \
        -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest "$home/clip.mp4"
    cat > "$home/run.sh" <<INNER
#!/usr/bin/env bash
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" ASAN_OPTIONS=detect_leaks=0
"$program" --convert-files "$home/clip.mp4" &
pid=\$!
sleep 5
window=\$(xdotool search --onlyvisible --name '^Reelsmith\$' | head -1)
# The list's first row, then the player panel's Play button (places in the main window).
xdotool mousemove --window "\$window" 71 83 click 1
sleep 1
xdotool mousemove --window "\$window" 448 416 click 1 mousemove 0 0
sleep 4
import -window root "$out"
kill \$pid
wait \$pid || true
INNER
    chmod +x "$home/run.sh"
    xvfb-run -a -s "-screen 0 900x520x24" "$home/run.sh"
    echo "saved $out"
    exit 0
fi
if [ "${1:-}" = "--progress" ]; then
    out=$(realpath -m "${2:?usage: $0 --progress <out.png> [kind]}")
    root=$(cd "$(dirname "$0")/.." && pwd)
    tests="$root/build/${3:-test}/tests/ui/road_e2e_tests"
    [ -x "$tests" ] || { echo "no road tests at $tests; build them first" >&2; exit 1; }
    home=$(mktemp -d)
    trap 'rm -rf "$home"' EXIT
    xvfb-run -a -s "-screen 0 900x520x24" env HOME="$home" XDG_CONFIG_HOME="$home/config" \
        XDG_DATA_HOME="$home/data" ASAN_OPTIONS=detect_leaks=0 REELSMITH_PICTURE="$out" \
        "$tests" --gtest_also_run_disabled_tests --gtest_filter='ProgressPicture.*'
    echo "saved $out"
    exit 0
fi
out=$(realpath -m "${1:?usage: $0 <out.png> [kind]}")
kind=${2:-app}
shift $(( $# < 2 ? $# : 2 ))
args=$(printf ' %q' "$@")
root=$(cd "$(dirname "$0")/.." && pwd)
program="$root/build/$kind/reelsmith"
[ -x "$program" ] || { echo "no program at $program; build it first" >&2; exit 1; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
inner="$home/run.sh"
cat > "$inner" <<INNER
#!/usr/bin/env bash
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
"$program"$args &
pid=\$!
sleep 4
import -window root "$out"
kill \$pid
wait \$pid || true
INNER
chmod +x "$inner"
xvfb-run -a -s "-screen 0 900x520x24" "$inner"
echo "saved $out"
