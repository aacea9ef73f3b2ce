#!/usr/bin/env bash
# Runs a Windows program under Wine for the tests:  wine_run.sh WINE PROGRAM [ARGUMENTS...]
# With many Wine programs starting at once, wine now and then exits with 1 within milliseconds,
# without a word, before the program has run (in about one full run of the Windows tests in four
# at 30 jobs). Such a start is tried once more. A program that ran has printed something, and
# its result stands, failures included.
set -u
wine=$1
shift
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for attempt in 1 2; do
  # Into a file, not a pipe: Wine's own services, started by the first program, keep its output
  # open as long as the Wine server runs. tail shows it as it comes.
  "$wine" "$@" >"$log" 2>&1 &
  program=$!
  tail -n +1 -s 0.01 --pid="$program" -f "$log"
  wait "$program"
  code=$?
  if [[ $code != 1 || -s $log || $attempt == 2 ]]; then
    exit "$code"
  fi
  echo "wine_run.sh: wine ended at once without a word (exit code $code); starting it again" >&2
done
