#!/bin/sh
# A polite request to end (SIGTERM, as a desktop's logout sends) ends both programs in real
# windows as their close buttons do: kestrun while its modal login dialog is up, and
# vesksetup. Run under run_under_xvfb.sh.
# Usage: stop_request.sh KESTRUN VESKSETUP SIMULATOR GAMES
set -u
kestrun=$1 vesksetup=$2 sim=$3 games=$4
work=$(mktemp -d) || { echo "FAIL: no scratch folder under ${TMPDIR:-/tmp}"; exit 1; }
trap 'kill $simpid 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"

python3 "$sim" --games "$games" --session-port 0 --web-port 0 --control-port 0 --duration 60 \
  >"$work/sim.out" 2>/dev/null &
simpid=$!
i=0
while [ ! -s "$work/sim.out" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
web=$(sed -n 's/.*"web_port": *\([0-9]*\).*/\1/p' "$work/sim.out" | head -n1)
[ -n "$web" ] || { echo "FAIL: the simulator did not start"; exit 1; }

# Starts a program, waits until its window shows, asks it to end and checks that it did.
ends_on_sigterm() {
  name=$1 settle=$2
  shift 2
  "$@" >"$work/$name.log" 2>&1 &
  pid=$!
  if ! timeout 20 xdotool search --sync --onlyvisible --pid $pid >/dev/null 2>&1; then
    echo "FAIL: $name showed no window"
    cat "$work/$name.log"
    kill -KILL $pid 2>/dev/null
    exit 1
  fi
  sleep "$settle"
  kill -TERM $pid
  i=0
  while kill -0 $pid 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
  if kill -0 $pid 2>/dev/null; then
    echo "FAIL: $name still runs 5 s after SIGTERM"
    kill -KILL $pid
    exit 1
  fi
  wait $pid
  status=$?
  [ $status -eq 0 ] || { echo "FAIL: $name ended with status $status"; cat "$work/$name.log"; exit 1; }
  echo "ok: $name ended on SIGTERM"
}

# Once the server list has come, the login dialog is up, modal: the request ends its loop
# and the main window's.
export KESTRUN_WEB_HOST="http://127.0.0.1:$web"
ends_on_sigterm kestrun 3 "$kestrun"
ends_on_sigterm vesksetup 1 "$vesksetup"
exit 0
