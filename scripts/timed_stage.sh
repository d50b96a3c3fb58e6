#!/usr/bin/env bash
# One stage of `make test`: runs the command (a build and its tests) with its
# output shown, then appends to the times file a line with the stage's name,
# its wall time and the test counts CTest gave.
#   timed_stage.sh NAME TIMES_FILE COMMAND [ARGS...]
set -uo pipefail
name=$1
times=$2
shift 2
mkdir -p "$(dirname "$times")"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
start=$(date +%s)
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
seconds=$(($(date +%s) - start))
# CTest ends with "100% tests passed, 0 tests failed out of 565".
counts=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
if [[ $counts =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
  failed=${BASH_REMATCH[1]}
  total=${BASH_REMATCH[2]}
  tests="$total tests, $((total - failed)) passed, $failed failed"
else
  tests="no test results"
fi
result=passed
[ "$status" -eq 0 ] || result="FAILED (exit $status)"
line=$(printf '%-7s %3dm%02ds  %s; %s' "$name" $((seconds / 60)) $((seconds % 60)) "$tests" "$result")
echo "$line" >> "$times"
echo "== stage $line"
exit "$status"
