#!/usr/bin/env bash
# A fuzz target's replay, and a benchmark, as guests: whatever folders the inputs name
# (here live folders, absolute and relative, that start-up makes "PImage" in), nothing is
# made outside the run's scratch folder, and that folder is gone when the run ends; the
# benchmark does not even try.
# Usage: confined_runs.sh SETTINGS_REPLAY [BENCHMARK]
set -euo pipefail
replay=$1
bench=${2:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrun-confined-runs-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/tmp" "$work/inputs"
input() {
  printf '[Software\\DravelinTessaly\\Version Info]\n"version"="808A"\n\n'
  printf '[Software\\DravelinTessaly\\Login Info]\n"myname"="guest"\n"livedir"="%s"\n' "$1"
}
input "$work/absolute/Live" > "$work/inputs/absolute"
input "relative/Live" > "$work/inputs/relative"
input "$work/tmp/beside/Live" > "$work/inputs/beside"   # TMPDIR, yet not the run's own
cd "$work"
failed=0
run() {
  if ! TMPDIR="$work/tmp" "$@" > "$work/out" 2>&1; then
    echo "$*: failed"; cat "$work/out"; failed=1
  fi
  local left
  left=$(cd "$work" && find . -mindepth 1 -not -path ./out -not -path './inputs*' -not -path ./tmp)
  if [ -n "$left" ]; then
    echo "$*: made or left behind:"; echo "$left"; failed=1
    # The run's output stays for the checks that read it.
    find "$work" -mindepth 1 -not -path "$work/inputs*" -not -path "$work/out" -delete \
      2>/dev/null || true
    mkdir -p -m 700 "$work/tmp"
  fi
}
run "$replay" inputs
if [ -n "$bench" ]; then
  run "$bench" --benchmark_min_time=0.01
  # A benchmark's own input names nothing outside: any refusal is a fault of its own.
  if grep '^confined:' "$work/out"; then
    echo "$bench: refused a change outside its scratch folder"; failed=1
  fi
fi
[ $failed = 0 ] && echo "nothing made outside the scratch folders, nothing left behind"
exit $failed
