#!/usr/bin/env bash
# Runs the layer check over the fixture tree: it must fail and name exactly the lines marked
# "expected:" there, no more and no fewer.
#   expect_violations.sh CHECK FIXTURE
set -uo pipefail
check=$1
fixture=$2
output=$("$check" "$fixture" 2>&1)
status=$?
echo "$output"
if [ "$status" -eq 0 ]; then
  echo "FAILED: the check passed a tree that breaks the layer order"
  exit 1
fi
expected=$(cd "$fixture" && grep -rn 'expected:' . | sed 's|^\./||' | cut -d: -f1,2 | sort)
reported=$(grep -E '^[^ ]+:[0-9]+: ' <<<"$output" | cut -d: -f1,2 | sort)
if [ "$expected" != "$reported" ]; then
  echo "FAILED: marked (<) and reported (>) lines differ:"
  diff <(echo "$expected") <(echo "$reported")
  exit 1
fi
