#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# No start of the program pays for the download: the executable links neither libcurl nor Qt Network (nor OpenSSL,
# which both bring), and the download module beside it is where libcurl is linked.
# Usage: check_libraries.sh <executable> <download module>
set -euo pipefail
program="$1"
module="$2"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

linked="$(ldd "$program")"
for library in libcurl libQt6Network libssl libcrypto; do
    if grep -q "$library" <<<"$linked"; then
        fail "the executable loads $library at every start: $(grep "$library" <<<"$linked" | head -1)"
    fi
done
grep -q libcurl <<<"$(ldd "$module")" || fail "the download module does not link libcurl"
if [[ $failures -ne 0 ]]; then
    exit 1
fi
echo "libraries: the executable loads $(wc -l <<<"$linked") libraries, none of the download's"
