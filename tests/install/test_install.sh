#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the built program into a temporary prefix, as `cmake --install` does for a user, and checks the
# program folder, the menu entry and the software centres' metainfo (both validated), the icon at every size, that a
# second install keeps a user's changed board and bestiary, and that uninstalling removes the program but keeps the
# user's files.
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

id="io.github.vitrack.Vitrack"
entry="$XDG_DATA_HOME/applications/$id.desktop"
metainfo="$XDG_DATA_HOME/metainfo/$id.metainfo.xml"
icon_sizes=(16 24 32 48 64 128 256)
check_file "$entry"
check_file "$XDG_DATA_HOME/icons/hicolor/scalable/apps/vitrack.svg"
for size in "${icon_sizes[@]}"; do
    png="$XDG_DATA_HOME/icons/hicolor/${size}x${size}/apps/vitrack.png"
    check_file "$png"
    # A PNG's head: the signature, then the IHDR chunk with width and height as 32-bit big-endian numbers.
    if [[ -f "$png" ]]; then
        head="$(od -An -tx1 -N24 "$png" | tr -d ' \n')"
        expected="$(printf '89504e470d0a1a0a0000000d49484452%08x%08x' "$size" "$size")"
        [[ "$head" == "$expected" ]] || fail "the ${size} pixel icon is no ${size}x${size} PNG: $head"
    fi
done
check_file "$metainfo"
if [[ -f "$metainfo" ]]; then
    appstreamcli validate --no-net "$metainfo" >"$work/metainfo.log" 2>&1 \
        || { cat "$work/metainfo.log"; fail "appstreamcli rejects the metainfo"; }
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
        || fail "the metainfo launches no $id.desktop"
fi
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
# An install before the menu entry carried the program's id left it under the program's name.
cp "$entry" "$XDG_DATA_HOME/applications/vitrack.desktop"
cmake --install "$build" --prefix "$prefix" >"$work/install2.log"
[[ ! -e "$XDG_DATA_HOME/applications/vitrack.desktop" ]] || fail "an update left the earlier menu entry beside the new"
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
[[ ! -e "$metainfo" ]] || fail "uninstall left the metainfo"
for size in "${icon_sizes[@]}"; do
    [[ ! -e "$XDG_DATA_HOME/icons/hicolor/${size}x${size}/apps/vitrack.png" ]] || fail "uninstall left the ${size} pixel icon"
done
check_file "$prefix/ini/Kampagne.ini"
check_file "$prefix/csv/Vitrack.csv"
check_file "$prefix/setup/Vitrack Settings.set"

if [[ $failures -ne 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "install: all checks passed"
