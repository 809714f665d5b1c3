#!/usr/bin/env bash
# A Windows DLL, cross-built with mingw-w64 by the CMake functions from
# this build tree, exports its PUBLIC arrays and indexes and not its
# PRIVATE ones,
# whether it exports its own API by name (__declspec(dllexport)) or leans
# on the linker's export of every symbol, which it keeps; a program that
# links it reads the array and calls the API under wine.
#   dll_test.sh CASE SOURCE_DIR BUILD_DIR
# CASE is one of: own_api (the DLL marks its API), every_symbol (it marks
# nothing).
set -euo pipefail
case=$1 source=$(cd "$2" && pwd) build=$(cd "$3" && pwd)
. "$(dirname "$0")/wine.sh"
command -v x86_64-w64-mingw32-gcc >/dev/null || skip "no mingw-w64"
project=$work/project
mkdir -p "$project"
printf 'body { color: teal }' >"$project/theme.css"
printf 'secret' >"$project/secret.bin"
mkdir -p "$project/web/css"
printf 'h1 { color: red }' >"$project/web/css/site.css"
case $case in
own_api) mark='__declspec(dllexport)' ;;
every_symbol) mark='' ;;
*) fail "no case $case" ;;
esac
cat >"$project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(dll C)
find_package(mkbin 2 REQUIRED)
add_library(assets SHARED api.c)
mkbin_add_array(assets PUBLIC theme.css)
mkbin_add_array(assets secret.bin)
mkbin_add_index(assets PUBLIC NAME web FOLDER web BASE web)
mkbin_add_index(assets PRIVATE NAME keys FILES secret.bin)
add_executable(app main.c)
target_link_libraries(app PRIVATE assets)
CMAKE
printf '#include "mkbin/secret_bin.h"\n%s int api_answer(void) { return 40 + secret_bin_size / 3; }\n' "$mark" \
  >"$project/api.c"
cat >"$project/main.c" <<'EOF2'
#include <stdio.h>
#include "mkbin/theme_css.h"
#include "mkbin/web.h"
int api_answer(void);
int main(void)
{
    const struct mkbin_entry *site = web_find("css/site.css");
    return fwrite(theme_css, 1, theme_css_size, stdout) == theme_css_size && api_answer() == 42 &&
           site != 0 && fwrite(site->bytes, 1, site->size, stdout) == site->size ? 0 : 1;
}
EOF2
cmake -S "$project" -B "$work/b" -Dmkbin_DIR="$build" \
  -DCMAKE_TOOLCHAIN_FILE="$source/cmake/toolchains/mingw-w64-x86_64.cmake" >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "$case: does not configure"; }
cmake --build "$work/b" >"$work/log" 2>&1 || { tail -30 "$work/log"; fail "$case: the build failed"; }
x86_64-w64-mingw32-objdump -p "$work/b/libassets.dll" >"$work/exports"
sed -n '/Ordinal\/Name Pointer/,/^$/p' "$work/exports" >"$work/names"
holds ' mkbin_theme_css$' "$work/names" || { cat "$work/names"; fail "$case: the PUBLIC array is not exported"; }
holds ' api_answer$' "$work/names" || { cat "$work/names"; fail "$case: the DLL's own function is not exported"; }
! holds 'mkbin_secret_bin' "$work/names" || { cat "$work/names"; fail "$case: the PRIVATE array is exported"; }
holds ' mkbin_web_entries$' "$work/names" || { cat "$work/names"; fail "$case: the PUBLIC index is not exported"; }
! holds 'mkbin_keys' "$work/names" || { cat "$work/names"; fail "$case: the PRIVATE index is exported"; }
[ -x "$wine" ] || skip "no wine64 to run the program"
"$wine" cmd /c exit >/dev/null 2>&1 || true
(cd "$work/b" && "$wine" app.exe >"$work/shown" 2>/dev/null) || fail "$case: app.exe failed under wine"
cat "$project/theme.css" "$project/web/css/site.css" >"$work/expected"
cmp -s "$work/shown" "$work/expected" || fail "$case: app.exe shows wrong bytes"
echo "dll: $case: PUBLIC exported, PRIVATE not, the API kept"
