#!/usr/bin/env bash
# A project that takes this tree in from source and cross-builds for
# Windows with cmake/toolchains/mingw-w64-x86_64.cmake: its build embeds through mkbin
# and mkarr built for the build host, and the Windows programs it makes,
# run under wine, give back the right bytes; the consumer keeps its own
# tests, and the host programs build within the parent's make -j.
#   cross_consumer_test.sh SOURCE_DIR HOST_MKBIN
set -euo pipefail
source=$(cd "$1" && pwd) host_mkbin=$2
source "$(dirname "$0")/wine.sh"
command -v x86_64-w64-mingw32-gcc >/dev/null || command -v x86_64-w64-mingw32-gcc-posix >/dev/null ||
  skip "no mingw-w64"
[ -x "$wine" ] || skip "no wine64"

mkdir "$work/parent"
cp "$source/examples/prog.TLD" "$source/examples/consumer/show_image.c" \
   "$source/examples/consumer/show_file.c" "$source/examples/consumer/show_image_h.c" "$work/parent/"
# Bytes that a text-mode standard output on Windows passes unchanged.
printf 'any file, embedded as it is' >"$work/parent/font"
cat >"$work/parent/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(cross C CXX)
include(CTest)
add_test(NAME parent_own_test COMMAND show_image)
add_subdirectory("${MKBIN_SOURCE}" mkbin)
add_executable(show_image show_image.c)
mkbin_add_image(show_image prog.TLD ARRAY_NAME prog)
add_executable(show_file show_file.c)
mkbin_add_array(show_file font ARRAY_NAME blob)
# The defining source on COFF: the assembler's .incbin.
add_executable(show_image_h show_image_h.c)
mkbin_add_image(show_image_h prog.TLD)
CMAKE

cmake -S "$work/parent" -B "$work/build" -DMKBIN_SOURCE="$source" \
  -DCMAKE_TOOLCHAIN_FILE="$source/cmake/toolchains/mingw-w64-x86_64.cmake" >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "the parent does not configure"; }
cmake --build "$work/build" -j 4 >"$work/log" 2>&1 || { tail -30 "$work/log"; fail "the build failed"; }
# The host programs are built in the parent's jobserver, and the toolchain
# file leaves the consumer's own tests alone.
! grep -q 'jobserver unavailable' "$work/log" || fail "the host-tools build lost the jobserver"
ctest --test-dir "$work/build" -N | holds parent_own_test ||
  { ctest --test-dir "$work/build" -N; fail "the consumer's own test vanished"; }

(cd "$work" && "$host_mkbin" parent/prog.TLD expected.BIN >/dev/null)
"$wine" cmd /c exit >/dev/null 2>&1 || true
"$wine" "$work/build/show_image.exe" >"$work/shown.BIN" 2>/dev/null
cmp "$work/expected.BIN" "$work/shown.BIN" || fail "show_image.exe: wrong bytes"
"$wine" "$work/build/show_image_h.exe" >"$work/shown.BIN" 2>/dev/null
cmp "$work/expected.BIN" "$work/shown.BIN" || fail "show_image_h.exe: wrong bytes"
"$wine" "$work/build/show_file.exe" >"$work/shown.font" 2>/dev/null
cmp "$work/parent/font" "$work/shown.font" || fail "show_file.exe: wrong bytes"
echo "cross build for Windows: embedded through host programs, right bytes under wine"
