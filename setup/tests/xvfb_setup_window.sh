#!/bin/sh
# The setup window on a real display (SDL under Xvfb) looks as its headless snapshot:
# both pictures are taken and compared pixel by pixel.
# Usage: xvfb_setup_window.sh VESKSETUP OUTPUT_DIR   (run by run_under_xvfb.sh)
set -u
program=$1
out=$2
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$HOME"
# The same install folder text on both pictures.
"$program" --snapshot "$out/setup_headless.png" || { echo "no headless snapshot"; exit 1; }
"$program" &
pid=$!
window=$(timeout 10 xdotool search --sync --limit 1 --pid "$pid" 2>/dev/null | head -n1)
if [ -z "$window" ]; then
  echo "the setup window did not appear"
  kill -KILL "$pid" 2>/dev/null
  exit 1
fi
sleep 1
import -window "$window" "$out/setup_xvfb.png"
# The window has nothing to save: end it outright.
kill -KILL "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
# Differing pixels; the caret and focus may differ in a handful.
diff=$(compare -metric AE "$out/setup_headless.png" "$out/setup_xvfb.png" "$out/setup_diff.png" 2>&1 >/dev/null)
case "$diff" in
  ''|*[!0-9]*) echo "pictures differ in size or cannot be compared: $diff"; exit 1 ;;
esac
total=$((488 * 186))
echo "setup window: $diff of $total pixels differ"
[ "$diff" -le $((total / 100)) ]
