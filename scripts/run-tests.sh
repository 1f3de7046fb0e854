#!/usr/bin/env bash
# usage: run-tests.sh BUILD_DIR [CTEST OPTIONS...]
# Runs a build folder's tests and ends with how many were skipped and why: ctest lists the skipped tests
# among those that did not run but does not count them.
set -u
dir="$1"; shift
mkdir -p "$dir/Testing"
out="$dir/Testing/run-tests-output.txt"
(cd "$dir" && ctest "$@") 2>&1 | tee "$out"
status=${PIPESTATUS[0]}
skipped=$(grep -c '(Skipped)$' "$out")
if [ "$skipped" -gt 0 ]; then
  echo "$skipped tests skipped:"
  # Each skipped test said why; the same reason is said once.
  grep -ho 'the real files are not here: .*' "$dir/Testing/Temporary/LastTest.log" 2>/dev/null | sort -u | sed 's/^/  /'
else
  echo "no test skipped"
fi
exit "$status"
