#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the built program into a temporary prefix, as `cmake --install` does for a user, and checks the
# program folder, the menu entry (validated), that a second install keeps a user's changed board and bestiary,
# and that uninstalling removes the program but keeps the user's files.
# Usage: test_install.sh <build-folder> <source-folder>
set -euo pipefail
build="$1"
source="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/Spiel Ordner/vitrack"
export XDG_DATA_HOME="$work/data home"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check_file() { [[ -f "$1" ]] || fail "missing $1"; }

cmake --install "$build" --prefix "$prefix" >"$work/install1.log"

[[ -x "$prefix/vitrack" ]] || fail "the executable is not installed"
check_file "$prefix/vitrack-download.so"
check_file "$prefix/languages/vitrack.de.po"
check_file "$prefix/languages/vitrack.en.po"
check_file "$prefix/ini/Abenteuer.ini"
check_file "$prefix/csv/Vitrack.csv"
for dir in ini csv setup languages; do [[ -d "$prefix/$dir" ]] || fail "missing folder $dir"; done
cmp -s "$prefix/ini/Abenteuer.ini" "$source/data/ini/Abenteuer.ini" || fail "the sample board differs"

entry="$XDG_DATA_HOME/applications/vitrack.desktop"
check_file "$entry"
check_file "$XDG_DATA_HOME/icons/hicolor/scalable/apps/vitrack.svg"
if [[ -f "$entry" ]]; then
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects the menu entry"
    grep -qx "Exec=\"$prefix/vitrack\"" "$entry" || fail "Exec does not name the installed program: $(grep ^Exec "$entry")"
    grep -qx 'Icon=vitrack' "$entry" || fail "Icon is not the installed icon"
    grep -q '^Name=' "$entry" && grep -q '^Comment\[de\]=' "$entry" && grep -q '^GenericName\[de\]=' "$entry" \
        || fail "German and English names and comments are missing"
    grep -Eq '^Categories=.*(Game|Utility);' "$entry" || fail "no Game or Utility category"
fi

# A user's changes survive a reinstall or an update.
printf '[Panel 1]\nName=Mein Held\nHP=12\n' >"$prefix/ini/Abenteuer.ini"
printf 'Name;Lebenskraft\nEigenes Monster;5\n' >"$prefix/csv/Vitrack.csv"
cp "$prefix/ini/Abenteuer.ini" "$work/board.expected"
cp "$prefix/csv/Vitrack.csv" "$work/bestiary.expected"
rm "$prefix/languages/vitrack.de.po"
cmake --install "$build" --prefix "$prefix" >"$work/install2.log"
cmp -s "$prefix/ini/Abenteuer.ini" "$work/board.expected" || fail "a reinstall overwrote the user's board"
cmp -s "$prefix/csv/Vitrack.csv" "$work/bestiary.expected" || fail "a reinstall overwrote the user's bestiary"
check_file "$prefix/languages/vitrack.de.po"

# A folder whose boards were all renamed by the user still gets no sample board back.
mv "$prefix/ini/Abenteuer.ini" "$prefix/ini/Kampagne.ini"
cmake --install "$build" --prefix "$prefix" >"$work/install3.log"
[[ ! -e "$prefix/ini/Abenteuer.ini" ]] || fail "the sample board came back beside the user's boards"

# Uninstalling removes the program and the menu entry, never the user's files.
printf '[Screen]\nXPos=1\n' >"$prefix/setup/Vitrack Settings.set"
cmake -DPREFIX="$prefix" -P "$source/cmake/UninstallProgramFolder.cmake" >"$work/uninstall.log"
[[ ! -e "$prefix/vitrack" ]] || fail "uninstall left the executable"
[[ ! -e "$prefix/vitrack-download.so" ]] || fail "uninstall left the download module"
[[ ! -e "$entry" ]] || fail "uninstall left the menu entry"
[[ ! -e "$XDG_DATA_HOME/icons/hicolor/scalable/apps/vitrack.svg" ]] || fail "uninstall left the icon"
check_file "$prefix/ini/Kampagne.ini"
check_file "$prefix/csv/Vitrack.csv"
check_file "$prefix/setup/Vitrack Settings.set"

if [[ $failures -ne 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "install: all checks passed"
