#!/usr/bin/env bash
# Installs the build into a temporary prefix, builds examples/consumer
# against it with find_package(mkbin), and checks that the program's array
# is the image mkbin makes; then changes the load file and checks that the
# build embeds the new image.
#   consumer_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
command -v cc >/dev/null || { echo "no C compiler: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/mkbin bin/mkarr share/man/man1/mkbin.1 share/man/man1/mkarr.1; do
  [ -e "$work/prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done

cp "$source/examples/prog.TLD" "$work/load.TLD"
cmake -S "$source/examples/consumer" -B "$work/consumer" \
  -DCMAKE_PREFIX_PATH="$work/prefix" -DLOAD_FILE="$work/load.TLD" >/dev/null
cmake --build "$work/consumer" >/dev/null

check_image() {
  (cd "$work" && "$work/prefix/bin/mkbin" load.TLD expected.BIN >/dev/null)
  "$work/consumer/show_image" > "$work/shown.BIN"
  cmp "$work/expected.BIN" "$work/shown.BIN"
}
check_image

sleep 1
printf '\000\000\012\000\000\003\000\001\002\003\005' > "$work/load.TLD"
cmake --build "$work/consumer" >/dev/null
check_image
[ "$(wc -c < "$work/shown.BIN")" -eq 3 ] || { echo "the changed load file was not embedded"; exit 1; }

# A damaged load file fails the build instead of embedding a short image.
printf '\000\000\012\000\000\003\000\001' > "$work/load.TLD"
if cmake --build "$work/consumer" >/dev/null 2>&1; then
  echo "a damaged load file was embedded"; exit 1
fi
echo "consumer: find_package(mkbin) and mkbin_add_image work from the install"
