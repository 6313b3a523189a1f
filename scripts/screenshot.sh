#!/usr/bin/env bash
# Takes a picture of the program's main window on a virtual X screen: builds nothing, runs the
# program of build/<kind> (default "app") in a throw-away home, waits for it and saves the screen.
#   scripts/screenshot.sh <out.png> [kind] [program arguments...]
set -euo pipefail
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
