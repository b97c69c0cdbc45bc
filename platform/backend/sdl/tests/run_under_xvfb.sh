#!/bin/sh
# Runs a program on a private Xvfb display that Xvfb picks itself (-displayfd), then
# stops that server; the program's runtime folder lies in the script's scratch folder.
# Exit 77 (skipped) only when Xvfb is not installed.
# Usage: run_under_xvfb.sh PROGRAM [ARGS...]
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is not installed: skipped"
  exit 77
fi
dir=$(mktemp -d) || { echo "FAIL: no scratch folder under ${TMPDIR:-/tmp}"; exit 1; }
trap 'rm -rf "$dir"' EXIT
# The program's sockets and locks stay in the scratch folder too.
mkdir -m 700 "$dir/run" || exit 1
XDG_RUNTIME_DIR="$dir/run"
export XDG_RUNTIME_DIR
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
# Bounded wait for the server to name its display.
i=0
while [ ! -s "$dir/display" ] && [ $i -lt 100 ]; do
  if ! kill -0 "$xvfb" 2>/dev/null; then break; fi
  sleep 0.1
  i=$((i + 1))
done
if [ ! -s "$dir/display" ]; then
  echo "Xvfb did not start:"
  cat "$dir/xvfb.log"
  kill "$xvfb" 2>/dev/null
  exit 1
fi
DISPLAY=":$(head -n1 "$dir/display")"
export DISPLAY
export SDL_AUDIODRIVER=dummy
# The system's D-Bus library keeps a buffer for the process's life.
echo "leak:libdbus" >"$dir/lsan.supp"
LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$dir/lsan.supp"
export LSAN_OPTIONS
timeout 90 "$@"
status=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status
