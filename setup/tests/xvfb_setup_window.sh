#!/bin/sh
# The installer on a real display (SDL under Xvfb): its window looks as its headless
# snapshot (both pictures compared pixel by pixel), and a click on "설 치" installs the
# files shipped beside it and starts the updater.
# Usage: xvfb_setup_window.sh VESKSETUP OUTPUT_DIR   (run by run_under_xvfb.sh)
set -u
out=$2
mkdir -p "$out"
scratch=$(mktemp -d) || { echo "FAIL: no scratch folder under ${TMPDIR:-/tmp}"; exit 1; }
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$HOME" "$scratch/shipped"
# The installer moves what lies beside it: it runs from a shipped folder of its own.
program="$scratch/shipped/vesksetup"
cp "$1" "$program"
printf '#!/bin/sh\nexit 0\n' >"$scratch/shipped/kestrun"
printf '#!/bin/sh\necho "$#:$(pwd)" > updater.log\n' >"$scratch/shipped/Quorrel"
chmod 755 "$scratch/shipped/kestrun" "$scratch/shipped/Quorrel"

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
# Differing pixels; the caret and focus may differ in a handful.
diff=$(compare -metric AE "$out/setup_headless.png" "$out/setup_xvfb.png" "$out/setup_diff.png" 2>&1 >/dev/null)
case "$diff" in
  ''|*[!0-9]*) echo "pictures differ in size or cannot be compared: $diff"; kill -KILL "$pid"; exit 1 ;;
esac
total=$((488 * 186))
echo "setup window: $diff of $total pixels differ"
if [ "$diff" -gt $((total / 100)) ]; then kill -KILL "$pid"; exit 1; fi

# The install button's centre in the window.
xdotool mousemove --window "$window" 208 164 click 1
i=0
while kill -0 "$pid" 2>/dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
if kill -0 "$pid" 2>/dev/null; then
  echo "the installer did not end after the install"
  kill -KILL "$pid"
  exit 1
fi
target="$XDG_DATA_HOME/Vesk2000/MorvaneLive"
i=0
while [ ! -s "$target/updater.log" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
[ -x "$target/kestrun" ] || { echo "kestrun was not installed"; exit 1; }
[ -d "$target/PImage" ] || { echo "no PImage folder"; exit 1; }
[ -f "$program" ] || { echo "the installer left its folder"; exit 1; }
[ "$(cat "$target/updater.log" 2>/dev/null)" = "0:$target" ] || { echo "the updater did not run in the target"; exit 1; }
echo "installed into $target"
