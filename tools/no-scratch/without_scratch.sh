#!/bin/sh
# Runs test programs where no scratch folder can be made (TMPDIR names a device, not a
# folder). Each must end by itself with its failures told: a test program with gtest's
# summary, a fuzz replay with status 1 and the reason; never a crash or a hang. The
# programs run one after another, so that they add no load beside the other tests.
# Usage: without_scratch.sh LOG_DIR gtest:PROGRAM|replay:PROGRAM ...
set -u
logs=$1
shift
mkdir -p "$logs" || exit 1
failed=0
for entry in "$@"; do
  kind=${entry%%:*} program=${entry#*:}
  name=$(basename "$program")
  log="$logs/$name.log"
  (cd "$(dirname "$program")" && TMPDIR=/dev/null exec timeout 300 "$program") >"$log" 2>&1
  status=$?
  problem=
  if [ $status -gt 1 ]; then
    problem="ended with status $status (124: it hung; above 128: a signal)"
  elif [ "$kind" = gtest ] && ! grep -q '^\[==========\] [0-9]* tests\{0,1\} from .* ran\.' "$log"; then
    problem="gave no summary"
  elif [ "$kind" = replay ] && [ $status -ne 0 ] && ! grep -q 'exception: ' "$log"; then
    problem="failed without saying why"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL: $name $problem; the end of its output ($log):"
    tail -n 5 "$log"
    failed=1
  fi
done
[ $failed -eq 0 ] && echo "every program ended by itself with its failures told ($# programs)"
exit $failed
