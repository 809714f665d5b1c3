#!/usr/bin/env bash
# A parent project that takes this tree in, by add_subdirectory and by
# FetchContent from a local clone, with targets of its own named like this
# project's internal ones, gets the two programs and the functions and
# nothing else: no tests, no forced build type, no install rules or
# packaging of this project's.
#   subproject_test.sh MODE SOURCE_DIR
# MODE is subdir (add_subdirectory) or fetch (FetchContent).
set -euo pipefail
mode=$1 source=$(cd "$2" && pwd)
. "$(dirname "$0")/shell_support.sh"
command -v cc >/dev/null || skip "no C compiler"

mkdir -p "$work/parent"
cp "$source/examples/prog.TLD" "$work/parent/prog.TLD"
cat >"$work/parent/show.c" <<'C'
#include <stdio.h>
#include "mkbin/prog.ARR"
int main(void) { return fwrite(prog, 1, sizeof prog, stdout) != sizeof prog; }
C
echo 'int frame(void) { return 0; }' >"$work/parent/frame.c"
cat >"$work/parent/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(parent VERSION 9.9 LANGUAGES C CXX)
# Names this project's own tree once used for its internal targets.
foreach(name frame load_file array_text)
  add_library(${name} STATIC frame.c)
endforeach()
add_custom_target(example)
add_custom_target(analyze)
if(MODE STREQUAL "fetch")
  include(FetchContent)
  FetchContent_Declare(mkbin GIT_REPOSITORY "${MKBIN_GIT}" GIT_TAG HEAD)
  FetchContent_MakeAvailable(mkbin)
else()
  add_subdirectory("${MKBIN_SOURCE}" mkbin)
endif()
add_executable(show show.c)
mkbin_add_image(show "${CMAKE_CURRENT_SOURCE_DIR}/prog.TLD" ARRAY_NAME prog)
install(TARGETS show DESTINATION bin)
set(CPACK_GENERATOR TGZ)
include(CPack)
CMAKE

if [ "$mode" = fetch ]; then
  git -C "$source" rev-parse --git-dir >/dev/null 2>&1 || skip "not a git tree"
  git clone -q "$source" "$work/clone"
fi

build=$work/build-$mode
cmake -S "$work/parent" -B "$build" -DMODE=$mode -DMKBIN_SOURCE="$source" \
  -DMKBIN_GIT="$work/clone" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "$mode: the parent does not configure"; }
cmake --build "$build" >/dev/null || fail "$mode: the parent does not build"
"$build/show" >"$work/shown.BIN"
(cd "$work" && "$build/mkbin/mkbin" parent/prog.TLD expected.BIN 2>/dev/null ||
   "$build/_deps/mkbin-build/mkbin" parent/prog.TLD expected.BIN)
cmp "$work/shown.BIN" "$work/expected.BIN" || fail "$mode: wrong bytes embedded"

grep -q '^CMAKE_BUILD_TYPE:STRING=$' "$build/CMakeCache.txt" ||
  { grep CMAKE_BUILD_TYPE "$build/CMakeCache.txt"; fail "$mode: the build type was set in the parent's cache"; }
if cmake --build "$build" --target help | holds -E 'mkbin_unit_tests|mkbin_program_tests|mkbin_example|mkbin_analyze'; then
  fail "$mode: this project's tests, example or analysis came along"
fi
ctest --test-dir "$build" -N | holds 'Total Tests: 0' || fail "$mode: tests registered"
cmake --install "$build" --prefix "$work/prefix-$mode" >/dev/null
[ -x "$work/prefix-$mode/bin/show" ] && [ ! -e "$work/prefix-$mode/bin/mkbin" ] &&
  [ ! -e "$work/prefix-$mode/share/man/man1/mkbin.1" ] ||
  { find "$work/prefix-$mode"; fail "$mode: this project's install rules came along"; }
grep -q 'CPACK_PACKAGE_NAME "parent"' "$build/CPackConfig.cmake" ||
  fail "$mode: the parent's package settings were changed"
echo "$mode: only the programs and the functions"
