#!/usr/bin/env bash
# The programs cross-built for Windows with mingw-w64, run under wine by
# windows_test.sh, where both are installed:
#   windows_programs_test.sh SOURCE_DIR
set -euo pipefail
source=$(cd "$1" && pwd)
. "$(dirname "$0")/shell_support.sh"
command -v x86_64-w64-mingw32-g++ >/dev/null || command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
  skip "no mingw-w64"
[ -x "$(command -v wine64 || echo /usr/lib/wine/wine64)" ] || skip "no wine64"
cmake -S "$source" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/toolchains/mingw-w64-x86_64.cmake" \
  >"$work/log" 2>&1 || { cat "$work/log"; fail "the Windows build does not configure"; }
cmake --build "$work/build" --parallel "$(nproc)" --target mkbin mkarr mkhdr >"$work/log" 2>&1 ||
  { tail -30 "$work/log"; fail "the Windows build failed"; }
bash "$(dirname "$0")/windows_test.sh" "$work/build" "$source/examples"
