#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/run as a newcomer's first command: in a fresh build folder it builds the program and lays out its program
# folder, and builds nothing else (no test, benchmark or tool), so the first start does not wait for the test suite.
# The build folder sits beside the others in build/, so the compiler cache of an earlier build serves it.
# Usage: test_run.sh <source-folder>
set -euo pipefail
source="$1"
build="$source/build/run-check"
rm -rf "$build"
trap 'rm -rf "$build"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

VITRACK_BUILD_DIR="$build" "$source/scripts/run" --no-start >"$build.log" 2>&1 || { cat "$build.log"; exit 1; }

program="$build/src/app"
[[ -x "$program/vitrack" ]] || fail "the program was not built"
for file in vitrack-download.so ini/Abenteuer.ini csv/Vitrack.csv languages/vitrack.de.po languages/vitrack.en.po; do
    [[ -f "$program/$file" ]] || fail "the program folder lacks $file"
done
for folder in tests bench tools; do
    built="$(find "$build/$folder" -type f -perm -u+x 2>/dev/null | head -5)"
    [[ -z "$built" ]] || fail "built beyond the program in $folder/: $built"
done
rm -f "$build.log"
if [[ $failures -gt 0 ]]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "scripts/run built the program and nothing else"
