#!/usr/bin/env bash
# A fuzz run's reports land where the fuzzer says, whatever folder the input ran in, and
# one written at exit, after the run's scratch folder is gone, is written too.
# Usage: reports_land.sh DRIVER   (tools/fuzz/reports/ReportsDriver.cpp)
set -euo pipefail
driver=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrun-reports-land-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/tmp" "$work/reports"
cd "$work"
failed=0
# Runs the driver with TMPDIR inside the work folder; $1 names the case, the rest are its
# arguments; then the report of kind $kind must be where the driver said it wrote it.
check() {
  local name=$1 kind=$2; shift 2
  local said
  TMPDIR="$work/tmp" "$driver" "$@" > "$work/out" 2>&1 || true
  said=$(sed -n "s/^Test unit written to \(.*$kind-[0-9a-f]*\)$/\1/p" "$work/out")
  if [ -z "$said" ] || [ ! -f "$(cd "$work" && realpath -m "$said")" ]; then
    echo "$name: no $kind report where the run says it is"; cat "$work/out"; failed=1
  fi
  rm -rf "$work"/tmp/* "$work"/reports/* "$work"/crash-* "$work"/leak-*
}
check "a crash in an input's own folder" crash crash
check "a crash, reports in a relative folder" crash -artifact_prefix=reports/ crash
check "a report at exit" leak fine
check "a report at exit, in a relative folder" leak -artifact_prefix=reports/ fine
[ $failed = 0 ] && echo "every report is where the run says"
exit $failed
