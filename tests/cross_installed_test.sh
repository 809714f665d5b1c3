#!/usr/bin/env bash
# A project that cross-builds with one of this tree's toolchain files
# (aarch64) finds mkbin installed on the build host with find_package, as
# a native build does, and the arm64 programs it makes, run under qemu,
# give back the right bytes.
#   cross_installed_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$(cd "$2" && pwd)
. "$(dirname "$0")/shell_support.sh"
for tool in aarch64-linux-gnu-gcc aarch64-linux-gnu-g++ qemu-aarch64; do
  command -v $tool >/dev/null || skip "no $tool"
done
cmake --install "$build" --prefix "$work/prefix" >/dev/null
printf 'any file, embedded as it is' >"$work/font"
cmake -S "$source/examples/consumer" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_TOOLCHAIN_FILE="$source/cmake/toolchains/aarch64-linux-gnu.cmake" \
  -DLOAD_FILE="$source/examples/prog.TLD" -DANY_FILE="$work/font" >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "the installed package was not found in the cross build"; }
cmake --build "$work/build" >"$work/log" 2>&1 || { tail -30 "$work/log"; fail "the build failed"; }
(cd "$work" && "$work/prefix/bin/mkbin" "$source/examples/prog.TLD" expected.BIN >/dev/null)
for program in show_image show_image_h; do
  qemu-aarch64 -L /usr/aarch64-linux-gnu "$work/build/$program" | cmp - "$work/expected.BIN" ||
    fail "$program: wrong bytes"
done
qemu-aarch64 -L /usr/aarch64-linux-gnu "$work/build/show_file_cpp" | cmp - "$work/font" ||
  fail "show_file_cpp: wrong bytes"
echo "cross build for aarch64: the host's installed package found, right bytes under qemu"
