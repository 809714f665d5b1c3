#!/usr/bin/env bash
# examples/consumer built with find_package(mkbin) against the build
# installed into PREFIX, with its load file and its other file in a folder
# whose name holds a blank, neither with an extension:
#   consumer_test.sh CASE BUILD_DIR SOURCE_DIR PREFIX
# CASE is one of: install (installs the build into PREFIX, which the other
# cases need), embedded (both files embedded byte for byte, the one without
# an extension linked, not copied), changed (a change embedded again),
# damaged (a damaged load file fails the build with a short account and
# leaves nothing), failing_mkarr (nor does a failing mkarr), multi_config
# (with Ninja Multi-Config, each configuration keeps its own arrays),
# embed_road (C23's #embed, with clang-19), missing_host (host programs
# that aren't there refused at configure time), build_tree (the build tree
# itself as the package).
set -euo pipefail
case=$1 build=$2 source=$3 prefix=$4
. "$(dirname "$0")/shell_support.sh"
command -v cc >/dev/null || skip "no C compiler"

if [ "$case" = install ]; then
  rm -rf "$prefix"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  for file in bin/mkbin bin/mkarr share/man/man1/mkbin.1 share/man/man1/mkarr.1; do
    [ -e "$prefix/$file" ] || [ -e "$prefix/$file.gz" ] || fail "not installed: $file"
  done
  exit 0
fi
[ -x "$prefix/bin/mkbin" ] || fail "nothing installed in $prefix: run the case install first"

files="$work/with blank"
mkdir -p "$files"
cp "$source/examples/prog.TLD" "$files/firmware"
seeded_bytes "$files/font" 3000

# consumer FOLDER [SETTINGS...]: examples/consumer configured in FOLDER.
consumer() {
  local folder=$1
  shift
  cmake -S "$source/examples/consumer" -B "$folder" -DCMAKE_PREFIX_PATH="$prefix" \
    -DLOAD_FILE="$files/firmware" -DANY_FILE="$files/font" "$@" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; fail "the consumer does not configure"; }
}
built() { # FOLDER [BUILD SETTINGS...]
  cmake --build "$@" >"$work/build.log" 2>&1 || { tail -40 "$work/build.log"; fail "the build failed"; }
}
# The image that the installed mkbin makes of the load file now.
expect() {
  cp "$files/firmware" "$work/firmware.TLD"
  (cd "$work" && "$prefix/bin/mkbin" firmware expected.BIN >/dev/null)
}
check() { # FOLDER: every program of the consumer shows what it embeds
  expect
  "$1/show_image" >"$work/shown.BIN"
  cmp "$work/expected.BIN" "$work/shown.BIN" || fail "wrong image embedded"
  "$1/show_file" | cmp - "$files/font" || fail "wrong file embedded"
  "$1/show_image_h" | cmp - "$work/expected.BIN" || fail "wrong image in the header"
  "$1/show_file_cpp" | cmp - "$files/font" || fail "wrong file in the header, from C++"
}
consumer="$work/consumer build"

case $case in
embedded)
  consumer "$consumer"
  built "$consumer"
  check "$consumer"
  [ -L "$consumer/mkbin/show_file/blob/blob.input.BIN" ] || fail "the file without an extension was not linked"
  ;;
changed)
  consumer "$consumer"
  built "$consumer"
  printf '\000\000\012\000\000\003\000\001\002\003\005' >"$files/firmware"
  seeded_bytes "$files/font" 20 2
  built "$consumer"
  check "$consumer"
  [ "$(wc -c <"$work/shown.BIN")" -eq 3 ] || fail "the changed load file was not embedded"
  ;;
damaged)
  consumer "$consumer"
  built "$consumer"
  printf '\000\000\012\000\000\003\000\001' >"$files/firmware"
  expect_failure '3 bytes could not be read' cmake --build "$consumer"
  grep -q 'value is 255' "$work/said" && [ "$(wc -c <"$work/said")" -lt 3000 ] ||
    { head -c 3000 "$work/said"; fail "unexpected account"; }
  left=$(find "$consumer/mkbin/show_image" -type f \( -name 'prog.*' ! -name '*.TLD' \))
  [ -z "$left" ] || fail "a failed step left behind: $left"
  ;;
failing_mkarr)
  # Pointed at through the cross-build setting.
  failing_mkarr "$work/failing-mkarr"
  consumer "$consumer" -DMKBIN_HOST_MKBIN="$prefix/bin/mkbin" -DMKBIN_HOST_MKARR="$work/failing-mkarr" \
    -DMKBIN_HOST_MKHDR="$prefix/bin/mkhdr"
  if cmake --build "$consumer" --target show_file_cpp >"$work/log" 2>&1; then
    fail "a failed mkarr was embedded"
  fi
  left=$(find "$consumer/mkbin" -type f ! -name settings.cmake 2>/dev/null)
  [ -z "$left" ] || fail "a failed mkarr left behind: $left"
  ;;
multi_config)
  command -v ninja >/dev/null || skip "no ninja"
  consumer "$consumer" -G "Ninja Multi-Config"
  built "$consumer" --config Debug
  built "$consumer" --config Release
  built "$consumer" --config Debug
  ! holds Embedding "$work/build.log" || fail "switching configuration embedded again"
  expect
  "$consumer/Release/show_image" | cmp - "$work/expected.BIN" || fail "wrong image"
  ;;
embed_road)
  # As on the road of items: the bytes, and a change of the file embedded
  # again.
  command -v clang-19 >/dev/null || skip "no clang-19"
  consumer "$consumer" -DCMAKE_C_COMPILER=clang-19 -DCMAKE_C_FLAGS=-std=c23
  built "$consumer"
  expect
  "$consumer/show_image_h" | cmp - "$work/expected.BIN" || fail "wrong image"
  printf '\000\000\012\000\000\002\000\007\010\005' >"$files/firmware"
  built "$consumer"
  expect
  "$consumer/show_image_h" | cmp - "$work/expected.BIN" || fail "the change was not embedded"
  ;;
missing_host)
  # The installed package checks the host programs of a cross build when
  # it is found, as the source tree does.
  expect_failure "MKBIN_HOST_MKBIN names $work/none, which does not exist" \
    cmake -S "$source/examples/consumer" -B "$consumer" -DCMAKE_PREFIX_PATH="$prefix" \
    -DMKBIN_HOST_MKBIN="$work/none" -DMKBIN_HOST_MKARR="$work/none"
  ;;
build_tree)
  cmake -S "$source/examples/consumer" -B "$consumer" -Dmkbin_DIR="$build" \
    -DLOAD_FILE="$files/firmware" -DANY_FILE="$files/font" >/dev/null
  built "$consumer"
  check "$consumer"
  ;;
*) fail "no case $case" ;;
esac
