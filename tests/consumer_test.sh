#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds examples/consumer
# against it with find_package(mkbin): a load file and any other file, both
# without an extension and in a folder whose name holds a blank, embedded
# byte for byte; a change embedded again; a damaged load file failing the
# build with a short account; and, with Ninja Multi-Config, each
# configuration keeping its own arrays; host programs that aren't there
# refused at configure time.
#   consumer_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
. "$(dirname "$0")/shell_support.sh"
command -v cc >/dev/null || skip "no C compiler"

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/mkbin bin/mkarr share/man/man1/mkbin.1 share/man/man1/mkarr.1; do
  [ -e "$work/prefix/$file" ] || [ -e "$work/prefix/$file.gz" ] || { echo "not installed: $file"; exit 1; }
done

files="$work/with blank"
mkdir -p "$files"
cp "$source/examples/prog.TLD" "$files/firmware"
head -c 3000 /dev/urandom >"$files/font"
consumer="$work/consumer build"
cmake -S "$source/examples/consumer" -B "$consumer" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DLOAD_FILE="$files/firmware" -DANY_FILE="$files/font" >/dev/null
cmake --build "$consumer" >/dev/null

expect() {
  cp "$files/firmware" "$work/firmware.TLD"
  (cd "$work" && "$work/prefix/bin/mkbin" firmware expected.BIN >/dev/null)
}
check() {
  expect
  "$consumer/show_image" >"$work/shown.BIN"
  cmp "$work/expected.BIN" "$work/shown.BIN" || { echo "wrong image embedded"; exit 1; }
  "$consumer/show_file" >"$work/shown.font"
  cmp "$files/font" "$work/shown.font" || { echo "wrong file embedded"; exit 1; }
  "$consumer/show_image_h" | cmp - "$work/expected.BIN" || { echo "wrong image in the header"; exit 1; }
  "$consumer/show_file_cpp" | cmp - "$files/font" || { echo "wrong file in the header, from C++"; exit 1; }
}
check
# A file without an extension is taken in through a link, not stored twice.
[ -L "$consumer/mkbin/show_file/blob/blob.input.BIN" ] ||
  { echo "the file without an extension was not linked"; exit 1; }

printf '\000\000\012\000\000\003\000\001\002\003\005' >"$files/firmware"
head -c 20 /dev/urandom >"$files/font"
cmake --build "$consumer" >/dev/null
check
[ "$(wc -c <"$work/shown.BIN")" -eq 3 ] || { echo "the changed load file was not embedded"; exit 1; }

# A damaged load file fails the build, and says what was wrong in a few lines.
printf '\000\000\012\000\000\003\000\001' >"$files/firmware"
if cmake --build "$consumer" >"$work/log" 2>&1; then
  echo "a damaged load file was embedded"; exit 1
fi
grep -q '3 bytes could not be read' "$work/log" && grep -q 'value is 255' "$work/log" &&
  [ "$(wc -c <"$work/log")" -lt 3000 ] || { echo "unexpected account:"; head -c 3000 "$work/log"; exit 1; }
left=$(find "$consumer/mkbin/show_image" -type f \( -name 'prog.*' ! -name '*.TLD' \))
[ -z "$left" ] || { echo "a failed step left behind: $left"; exit 1; }

# A failing mkarr (pointed at through the cross-build setting) leaves no
# array text, header or items either.
failing_mkarr "$work/failing-mkarr"
cp "$source/examples/prog.TLD" "$files/firmware"
failing="$work/failing"
cmake -S "$source/examples/consumer" -B "$failing" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DLOAD_FILE="$files/firmware" -DANY_FILE="$files/font" \
  -DMKBIN_HOST_MKBIN="$work/prefix/bin/mkbin" -DMKBIN_HOST_MKARR="$work/failing-mkarr" >/dev/null
if cmake --build "$failing" --target show_file_cpp >"$work/log" 2>&1; then
  echo "a failed mkarr was embedded"; exit 1
fi
left=$(find "$failing/mkbin" -type f ! -name settings.cmake 2>/dev/null)
[ -z "$left" ] || { echo "a failed mkarr left behind: $left"; exit 1; }

# Multi-config: switching configuration does not embed again.
if command -v ninja >/dev/null; then
  cp "$source/examples/prog.TLD" "$files/firmware"
  multi="$work/multi"
  cmake -S "$source/examples/consumer" -B "$multi" -G "Ninja Multi-Config" \
    -DCMAKE_PREFIX_PATH="$work/prefix" -DLOAD_FILE="$files/firmware" -DANY_FILE="$files/font" >/dev/null
  cmake --build "$multi" --config Debug >/dev/null
  cmake --build "$multi" --config Release >/dev/null
  if cmake --build "$multi" --config Debug | grep -q Embedding; then
    echo "switching configuration embedded again"; exit 1
  fi
  expect
  "$multi/Release/show_image" | cmp - "$work/expected.BIN" || { echo "multi-config: wrong image"; exit 1; }
fi
# C23's #embed road (clang-19): the bytes, and a change of the file embedded
# again, as on the road of items.
if command -v clang-19 >/dev/null; then
  cp "$source/examples/prog.TLD" "$files/firmware"
  embed="$work/embed"
  cmake -S "$source/examples/consumer" -B "$embed" -DCMAKE_PREFIX_PATH="$work/prefix" \
    -DCMAKE_C_COMPILER=clang-19 -DCMAKE_C_FLAGS=-std=c23 \
    -DLOAD_FILE="$files/firmware" -DANY_FILE="$files/font" >/dev/null
  cmake --build "$embed" >/dev/null
  expect
  "$embed/show_image_h" | cmp - "$work/expected.BIN" || { echo "#embed: wrong image"; exit 1; }
  printf '\000\000\012\000\000\002\000\007\010\005' >"$files/firmware"
  cmake --build "$embed" >/dev/null
  expect
  "$embed/show_image_h" | cmp - "$work/expected.BIN" || { echo "#embed: the change was not embedded"; exit 1; }
fi

# The installed package checks the host programs of a cross build when it
# is found, as the source tree does.
expect_failure "MKBIN_HOST_MKBIN names $work/none, which does not exist" \
  cmake -S "$source/examples/consumer" -B "$work/missing-host" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DMKBIN_HOST_MKBIN="$work/none" -DMKBIN_HOST_MKARR="$work/none"

# The build tree itself as the package.
tree="$work/from tree"
cp "$source/examples/prog.TLD" "$files/firmware"
cmake -S "$source/examples/consumer" -B "$tree" -Dmkbin_DIR="$build" \
  -DLOAD_FILE="$files/firmware" -DANY_FILE="$files/font" >/dev/null
cmake --build "$tree" >/dev/null
expect
"$tree/show_image" | cmp - "$work/expected.BIN" || { echo "mkbin_DIR=<build tree>: wrong image"; exit 1; }
echo "consumer: mkbin_add_image and mkbin_add_array work from the install and the build tree"
