#!/bin/sh
# Runs a Windows test program under Wine (the first argument) with its output
# in a file, then prints the file and exits with the program's code.
# Wine starts a console host for each child created without a window, as a
# fork of the parent that keeps the parent's standard output; a host whose
# child was killed while still starting can outlive everything. ctest waits
# for the end of a test's output pipe, so the program never writes to it.
out=$(mktemp "${TMPDIR:-/tmp}/corvane-wine-out.XXXXXX") || exit 1
"$@" >"$out" 2>&1
rc=$?
cat "$out"
rm -f "$out"
exit $rc
