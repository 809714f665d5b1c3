#!/usr/bin/env bash
# The Meson route, as a Meson project meets it, and the same file embedded
# by every route:
#   meson_test.sh CASE SOURCE_DIR BUILD_DIR
# CASE is one of: subproject (examples/meson with this tree as its
# subproject: the bytes, a touch that compiles nothing, new bytes that
# compile their own source alone), installed (the installed package,
# through pkg-config, natively and in a cross build), subfolder (files of another folder keep their own
# names), routes (CMake, make and Meson give the same name, include line,
# header and bytes for one file).
set -euo pipefail
case=$1 source=$(cd "$2" && pwd) build=$(cd "$3" && pwd)
. "$(dirname "$0")/wine.sh"
command -v meson >/dev/null || skip "no meson"
command -v ninja >/dev/null || skip "no ninja"
command -v cc >/dev/null || skip "no C compiler"
project=$work/project

# The example project, with a logo and the bundled load file.
example() {
  mkdir -p "$project"
  cp -r "$source/examples/meson/." "$project/"
  cp "$source/examples/prog.TLD" "$project/"
  seeded_bytes "$project/logo.png" 700
  "$build/mkbin" "$project/prog.TLD" "$work/prog.BIN" >/dev/null
  cat "$project/logo.png" "$work/prog.BIN" >"$work/expected"
}
as_subproject() {
  mkdir -p "$project/subprojects"
  ln -s "$source" "$project/subprojects/mkbin"
}
setup() { # FOLDER [OPTIONS...]
  local folder=$1
  shift
  meson setup "$folder" "$project" "$@" >"$work/setup.log" 2>&1 || { cat "$work/setup.log"; fail "$case: meson setup failed"; }
}
built() { # FOLDER
  ninja -C "$1" >"$work/build.log" 2>&1 || { tail -30 "$work/build.log"; fail "$case: the build failed"; }
}
compiled() {
  grep -Eo 'Compiling C object [^ ]*' "$work/build.log" | sed 's|.*/||; s|meson-generated_.._mkbin_||' | sort | tr '\n' ' '
}

case $case in
subproject)
  # The subproject's version is the project's.
  version=$(sed -n 's/^project(mkbin VERSION \([0-9.]*\)/\1/p' "$source/CMakeLists.txt")
  holds "version: '$version'" "$source/meson.build" || fail "meson.build does not say version $version"
  example
  as_subproject
  setup "$work/b" --force-fallback-for=mkbin
  built "$work/b"
  "$work/b/show" | cmp -s - "$work/expected" || fail "the program does not give the bytes"
  touch "$project/logo.png"
  built "$work/b"
  [ -z "$(compiled)" ] || fail "a touched file compiled $(compiled)"
  seeded_bytes "$project/logo.png" 700 2
  cat "$project/logo.png" "$work/prog.BIN" >"$work/expected"
  built "$work/b"
  [ "$(compiled)" = "logo_png.array.c.o " ] || fail "new bytes compiled $(compiled)"
  "$work/b/show" | cmp -s - "$work/expected" || fail "the program does not give the new bytes"
  ;;
installed)
  command -v pkg-config >/dev/null || skip "no pkg-config"
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  example
  PKG_CONFIG_PATH="$work/prefix/share/pkgconfig" setup "$work/b" --wrap-mode=nofallback
  holds "^Program $work/prefix/[^ ]*bin/mkhdr found: YES" "$work/setup.log" ||
    { cat "$work/setup.log"; fail "the installed mkhdr was not found"; }
  built "$work/b"
  "$work/b/show" | cmp -s - "$work/expected" || fail "the program does not give the bytes"
  # A cross build takes the programs of the build machine, found through
  # its own pkg-config path: the host machine has none here.
  if command -v x86_64-w64-mingw32-gcc >/dev/null; then
    printf "[binaries]\nc = 'x86_64-w64-mingw32-gcc'\nar = 'x86_64-w64-mingw32-ar'\nstrip = 'x86_64-w64-mingw32-strip'\npkg-config = 'false'\n[host_machine]\nsystem = 'windows'\ncpu_family = 'x86_64'\ncpu = 'x86_64'\nendian = 'little'\n" >"$work/mingw.txt"
    setup "$work/mingw" --wrap-mode=nofallback --cross-file "$work/mingw.txt" \
      -Dbuild.pkg_config_path="$work/prefix/share/pkgconfig"
    built "$work/mingw"
    if [ -x "$wine" ]; then
      # Its standard output is a Windows text stream, which ends each line
      # with a carriage return.
      perl -pe 's/\n/\r\n/g' "$work/expected" >"$work/expected.crlf"
      "$wine" "$work/mingw/show.exe" 2>/dev/null | cmp -s - "$work/expected.crlf" ||
        fail "the cross-built program does not give the bytes"
    fi
  fi
  ;;
subfolder)
  # A file of another folder is named after itself alone: sub/font.bin is
  # the array font_bin, not sub/font.
  mkdir -p "$project/sub" "$project/mkbin"
  seeded_bytes "$project/sub/font.bin" 300
  printf "project('sub', 'c')\nsubdir('mkbin')\nsubdir('sub')\n" >"$project/meson.build"
  sed -e "s|files('../logo.png')|files('../sub/font.bin')|; s|files('../prog.TLD')|[]|" \
    "$source/examples/meson/mkbin/meson.build" >"$project/mkbin/meson.build"
  printf "executable('show', 'show.c', dependencies: embedded)\n" >"$project/sub/meson.build"
  printf '#include <stdio.h>\n#include "mkbin/font_bin.h"\nint main(void) { return fwrite(font_bin, 1, font_bin_size, stdout) != font_bin_size; }\n' \
    >"$project/sub/show.c"
  as_subproject
  setup "$work/b" --force-fallback-for=mkbin
  built "$work/b"
  "$work/b/sub/show" | cmp -s - "$project/sub/font.bin" || fail "sub/font.bin: wrong bytes"
  holds '^static char font_bin\[\] = {' "$work/b/mkbin/font_bin.ARR" || fail "the array text names another array"
  ;;
routes)
  # One file, logo.png, by each route: the same array logo_png behind the
  # same include line, the same header but for its first line, the bytes.
  example
  printf '#include <stdio.h>\n#include "mkbin/logo_png.h"\nint main(void) { return fwrite(logo_png, 1, logo_png_size, stdout) != logo_png_size; }\n' \
    >"$project/show.c"
  cp "$project/show.c" "$work/show.c"
  # Meson.
  sed -i "s|files('../prog.TLD')|[]|" "$project/mkbin/meson.build"
  as_subproject
  setup "$work/meson" --force-fallback-for=mkbin
  built "$work/meson"
  meson_header=$work/meson/mkbin/logo_png.h
  # CMake.
  mkdir "$work/cmake"
  printf 'cmake_minimum_required(VERSION 3.20)\nproject(show C)\nfind_package(mkbin 2 REQUIRED)\nadd_executable(show show.c)\nmkbin_add_array(show logo.png)\n' \
    >"$work/cmake/CMakeLists.txt"
  cp "$work/show.c" "$project/logo.png" "$work/cmake/"
  cmake -S "$work/cmake" -B "$work/cmake/b" -Dmkbin_DIR="$build" >"$work/cmake.log" 2>&1 &&
    cmake --build "$work/cmake/b" >>"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; fail "the CMake route failed"; }
  cmake_header=$(find "$work/cmake/b" -path '*include/mkbin/logo_png.h')
  # make.
  mkdir "$work/make"
  cp "$work/show.c" "$project/logo.png" "$work/make/"
  printf 'MKBIN_ARRAYS = logo.png\ninclude %s\nshow: show.o $(MKBIN_OBJECTS)\n\t$(CC) -o $@ $^\nshow.o: CPPFLAGS += $(MKBIN_CPPFLAGS)\nshow.o: $(MKBIN_HEADERS)\n' \
    "$source/cmake/consumer/mkbin.mk" >"$work/make/Makefile"
  make -s -C "$work/make" MKBIN="$build/mkbin" MKARR="$build/mkarr" MKHDR="$build/mkhdr" show >"$work/make.log" 2>&1 ||
    { cat "$work/make.log"; fail "the make route failed"; }
  make_header=$work/make/mkbin.out/include/mkbin/logo_png.h
  for route in meson cmake make; do
    case $route in meson) program=$work/meson/show ;; cmake) program=$work/cmake/b/show ;; make) program=$work/make/show ;; esac
    "$program" | cmp -s - "$project/logo.png" || fail "$route: wrong bytes"
  done
  for header in "$cmake_header" "$make_header"; do
    cmp -s <(tail -n +2 "$meson_header") <(tail -n +2 "$header") || { cat "$meson_header" "$header"; fail "the headers differ"; }
  done
  echo "routes: CMake, make and Meson give logo_png, mkbin/logo_png.h and the same bytes"
  ;;
*) fail "no case $case" ;;
esac
echo "meson: $case"
