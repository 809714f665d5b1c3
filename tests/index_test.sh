#!/usr/bin/env bash
# mkbin_add_index as consumer projects meet it: a folder of files as one
# index, found by name from C and C++; each CASE is a test of its own:
#   index_test.sh CASE SOURCE_DIR BUILD_DIR
# The projects find this build tree as the package (mkbin_DIR).
set -euo pipefail
case=$1 source=$(cd "$2" && pwd) build=$(cd "$3" && pwd)
. "$(dirname "$0")/wine.sh"
command -v cc >/dev/null || skip "no C compiler"
command -v c++ >/dev/null || skip "no C++ compiler"
generator="Unix Makefiles"
command -v ninja >/dev/null && generator=Ninja
project=$work/project
mkdir -p "$project"

lists() { cat >"$project/CMakeLists.txt"; }
head_lines() { printf 'cmake_minimum_required(VERSION 3.20)\nproject(consumer C CXX)\nfind_package(mkbin 2 REQUIRED)\n'; }
configure() { # FOLDER [SETTINGS...]
  local folder=$1
  shift
  cmake -S "$project" -B "$folder" -G "$generator" -Dmkbin_DIR="$build" "$@" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; fail "$case: the project does not configure"; }
}
make_project() { # FOLDER: builds, and keeps what the build said
  cmake --build "$1" --verbose >"$work/build.log" 2>&1 || { tail -40 "$work/build.log"; fail "$case: the build failed"; }
}
# compiled: the objects the last build compiled, a line each.
compiled() { grep -oE -- '-o [^ ]+\.o' "$work/build.log" | sed 's/^-o //' || true; }

# A C program over the index `assets`: with no argument it lists the
# names in the index's order; with one it writes that file's bytes, and
# ends with status 3 where the index has no such name.
c_program() {
  cat >"$1" <<'EOF'
#include <stdio.h>
#include "mkbin/assets.h"
int main(int argc, char **argv)
{
    const struct mkbin_entry *entry;
    size_t i;
    if (argc < 2) {
        for (i = 0; i < assets_count; i++)
            printf("%s\n", assets_entries[i].name);
        return 0;
    }
    entry = assets_find(argv[1]);
    if (entry == 0)
        return 3;
    return fwrite(entry->bytes, 1, entry->size, stdout) != entry->size;
}
EOF
}
# The same in C++, through std::string_view, and std::span from C++20.
cxx_program() {
  cat >"$1" <<'EOF'
#include <cstdio>
#include <string>
#include "mkbin/assets.h"
int main(int argc, char **argv)
{
    if (argc < 2) {
#if __cplusplus >= 202002L
        for (const mkbin_entry &entry : assets_span())
            std::printf("%s\n", entry.name);
#else
        for (std::size_t i = 0; i < assets_count; i++)
            std::printf("%s\n", assets_entries[i].name);
#endif
        return 0;
    }
    const std::string name = argv[1];
    const mkbin_entry *entry = assets_find(std::string_view(name));
    if (entry == nullptr)
        return 3;
    return std::fwrite(entry->bytes, 1, entry->size, stdout) != entry->size;
}
EOF
}

# finds PROGRAM BASE NAME...: the program gives each file's bytes by its
# name, and lists exactly those names, in the order of their bytes.
finds() {
  local program=$1 base=$2 name
  shift 2
  for name in "$@"; do
    "$program" "$name" >"$work/got" || fail "$case: $(basename "$program") does not find '$name'"
    cmp -s "$work/got" "$base/$name" || fail "$case: $(basename "$program") gives other bytes for '$name'"
  done
  : >"$work/names"
  [ $# = 0 ] || printf '%s\n' "$@" | LC_ALL=C sort >"$work/names"
  "$program" >"$work/listed"
  cmp -s "$work/listed" "$work/names" || { diff "$work/names" "$work/listed" || true; fail "$case: $(basename "$program") lists other names"; }
}
# finds_none PROGRAM NAME...: the program finds none of them (status 3).
finds_none() {
  local program=$1 name status
  shift
  for name in "$@"; do
    status=0
    "$program" "$name" >/dev/null 2>"$work/err" || status=$?
    [ $status = 3 ] || { cat "$work/err"; fail "$case: $(basename "$program") gives '$name' status $status, not 3"; }
  done
}

# An address sanitizer, where the compilers have one.
sanitize=()
if echo 'int main(void) { return 0; }' >"$work/t.c" && cc -fsanitize=address "$work/t.c" -o "$work/t" 2>/dev/null &&
   "$work/t"; then
  sanitize=(-DCMAKE_C_FLAGS=-fsanitize=address -DCMAKE_CXX_FLAGS=-fsanitize=address)
fi

# awkward_tree FOLDER: subfolders, blanks, a # and non-ASCII bytes in
# names, an empty file, a hidden file, and a .tmp that the projects leave.
awkward_tree() {
  mkdir -p "$1/shaders/post fx" "$1/fonts/ü" "$1/empty dir"
  seeded_bytes "$1/shaders/simple.frag" 3000 1
  seeded_bytes "$1/shaders/post fx/blur #2.glsl" 70000 2
  seeded_bytes "$1/fonts/ü/Grüße mono.ttf" 12345 3
  : >"$1/empty.txt"
  seeded_bytes "$1/.hidden" 17 4
  seeded_bytes "$1/notes.tmp" 10 5
  seeded_bytes "$1/Ähm.bin" 101 6
}
awkward_names=("shaders/simple.frag" "shaders/post fx/blur #2.glsl" "fonts/ü/Grüße mono.ttf" "empty.txt"
               ".hidden" "Ähm.bin")
bad_names=("" "shaders/" "shaders" "../empty.txt" "shaders/../empty.txt" "shaders//simple.frag"
           "/empty.txt" "empty.txt/" "notes.tmp" "zzz")

# walk_program FILE: a C program that writes, for each entry in order, its
# name, its size, a hash of its bytes, and whether the lookup of its name
# finds it: a program's whole index in a few lines, without arguments.
walk_program() {
  cat >"$1" <<'EOF'
#include <stdio.h>
#include "mkbin/assets.h"
int main(void)
{
    size_t i, j;
    for (i = 0; i < assets_count; i++) {
        const struct mkbin_entry *entry = &assets_entries[i];
        unsigned long hash = 2166136261UL;
        for (j = 0; j < entry->size; j++)
            hash = ((hash ^ entry->bytes[j]) * 16777619UL) & 0xffffffffUL;
        printf("%s %lu %08lx %s\n", entry->name, (unsigned long)entry->size, hash,
               assets_find(entry->name) == entry ? "found" : "lost");
#if TERMINATED
        if (entry->bytes[entry->size] != 0)
            return 2;
#endif
    }
    return 0;
}
EOF
}

# make_rules_project FOLDER [SETTINGS...]: a Makefile of the make rules
# that builds app (C), app17 (C++17) and walk (C) over the index assets.
make_rules_project() {
  local folder=$1
  shift
  mkdir -p "$folder"
  { printf 'MKBIN_INDEXES = assets\n'
    printf '%s\n' "$@"
    printf 'include %s/cmake/consumer/mkbin.mk\n' "$source"
    printf 'all: app app17\n'
    printf 'app walk: %%: %%.o $(MKBIN_OBJECTS)\n\t$(CC) $(CFLAGS) -o $@ $^\n'
    printf 'app17: main17.o $(MKBIN_OBJECTS)\n\t$(CXX) $(CXXFLAGS) -o $@ $^\n'
    printf 'app.o walk.o main17.o: CPPFLAGS += $(MKBIN_CPPFLAGS)\napp.o walk.o main17.o: $(MKBIN_HEADERS)\n'
    printf 'main17.o: main17.cpp\n\t$(CXX) -std=c++17 $(CPPFLAGS) $(CXXFLAGS) -c -o $@ $<\n'
  } >"$folder/Makefile"
  c_program "$folder/app.c"
  cxx_program "$folder/main17.cpp"
  walk_program "$folder/walk.c"
}
make_rules() { # FOLDER [ARGUMENTS...]: make, keeping what it said
  local folder=$1
  shift
  make -C "$folder" MKHDR="$build/mkhdr" "$@" >"$work/build.log" 2>&1 ||
    { tail -40 "$work/build.log"; fail "$case: make failed"; }
}

# meson_project FOLDER: a Meson project of app (C) and app20 (C++20) over
# the index assets of the folder assets, names below it, with the lines of
# the README; mkbin is this tree as its subproject.
meson_project() {
  mkdir -p "$1/mkbin" "$1/subprojects"
  ln -s "$source" "$1/subprojects/mkbin"
  cat >"$1/meson.build" <<'EOF'
project('app', 'c', 'cpp')
subdir('mkbin')
executable('app', 'main.c', dependencies: embedded)
executable('app20', 'main20.cpp', dependencies: embedded, override_options: ['cpp_std=c++20'])
EOF
  cat >"$1/mkbin/meson.build" <<'EOF'
mkbin_dep = dependency('mkbin', native: true, fallback: ['mkbin', 'mkbin_dep'])
mkhdr = find_program(mkbin_dep.get_variable(pkgconfig: 'mkhdr', internal: 'mkhdr'), native: true)
folder = meson.project_source_root() / 'assets'
assets = custom_target('assets', output: ['assets.h', 'assets.index.c'], depfile: 'assets.d',
  command: [mkhdr, '--folder', '--base', folder, '--exclude', '*.tmp', '--depfile', '@DEPFILE@',
            '--', 'assets', folder, '@OUTPUT0@', '@OUTPUT1@'])
embedded = declare_dependency(sources: assets, include_directories: include_directories('..'),
                              dependencies: mkbin_dep)
EOF
  c_program "$1/main.c"
  cxx_program "$1/main20.cpp"
}
meson_setup() { # SOURCE FOLDER [OPTIONS...]
  local from=$1 folder=$2
  shift 2
  meson setup "$folder" "$from" --force-fallback-for=mkbin "$@" >"$work/setup.log" 2>&1 ||
    { cat "$work/setup.log"; fail "$case: meson setup failed"; }
}
ninja_build() { # FOLDER
  ninja -C "$1" -v >"$work/build.log" 2>&1 || { tail -40 "$work/build.log"; fail "$case: ninja failed"; }
}
# compiled_index, compiled_program: whether the last build compiled the
# index's source, or a program's own.
compiles() { grep -- ' -c ' "$work/build.log" | holds -E -- "(^| )[^ ]*$1( |\$)"; }
compiled_index() { compiles 'assets\.index\.c'; }
compiled_program() { compiles '(app|main[0-9]*|walk)\.c(pp)?'; }

# changes_found BUILD PROGRAM...: a file added and one removed are in the
# index at the next build, a touched file compiles nothing, and a changed
# one compiles the index's source and no program's. BUILD builds.
changes_found() {
  local build_step=$1
  shift
  $build_step
  holds -i "Nothing to be done\|is up to date\|no work to do" "$work/build.log" ||
    { cat "$work/build.log"; fail "$case: a second build did work"; }
  seeded_bytes "$project/assets/shaders/post fx/new one.frag" 33 8
  $build_step
  finds "$1" "$project/assets" "${awkward_names[@]}" "shaders/post fx/new one.frag"
  rm "$project/assets/fonts/ü/Grüße mono.ttf"
  $build_step
  local now=("shaders/simple.frag" "shaders/post fx/blur #2.glsl" "empty.txt" ".hidden" "Ähm.bin"
             "shaders/post fx/new one.frag")
  finds "$2" "$project/assets" "${now[@]}"
  touch "$project/assets/shaders/simple.frag"
  $build_step
  ! holds -- ' -c ' "$work/build.log" || { cat "$work/build.log"; fail "$case: a touched file compiled something"; }
  seeded_bytes "$project/assets/shaders/simple.frag" 3000 9
  $build_step
  compiled_index || { cat "$work/build.log"; fail "$case: a changed file did not compile the index"; }
  ! compiled_program || { cat "$work/build.log"; fail "$case: a changed file compiled a program's source"; }
  finds "$1" "$project/assets" "${now[@]}"
}

# arm_index_points OBJECT: an arm-none-eabi object of an index holds its
# entries in .rodata, pointing at the array of every awkward name.
arm_index_points() {
  arm-none-eabi-objdump -h "$1" >"$work/sections"
  holds ' \.rodata ' "$work/sections" || fail "$case: the index is not in .rodata"
  arm-none-eabi-objdump -r -j .rodata "$1" >"$work/relocations"
  local name array
  for name in "${awkward_names[@]}"; do
    array=mkbin_assets_$(printf '%s' "$name" | sha1sum | cut -c1-16)
    holds " $array\$" "$work/relocations" || { cat "$work/relocations"; fail "$case: the index does not point at $array ('$name')"; }
  done
}
# wine_walk FOLDER NATIVE: walk.exe of FOLDER, under wine, writes what the
# native walk wrote into the file NATIVE.
wine_walk() {
  "$wine" cmd /c exit >/dev/null 2>&1 || true
  (cd "$1" && "$wine" walk.exe 2>/dev/null) | tr -d '\r' >"$work/windows.walk" || fail "$case: walk.exe failed under wine"
  cmp -s "$2" "$work/windows.walk" || { diff "$2" "$work/windows.walk" || true; fail "$case: the mingw index differs"; }
}

case $case in
make_rules)
  # The make rules: every file of a folder of awkward names found by its
  # name with its bytes, from C and C++17, under AddressSanitizer where the
  # compiler has it; the changes of the folder followed.
  command -v make >/dev/null || skip "no make"
  awkward_tree "$project/assets"
  flags=()
  [ ${#sanitize[@]} = 0 ] || flags=(CFLAGS=-fsanitize=address CXXFLAGS=-fsanitize=address)
  make_rules_project "$project" 'BASE.assets = assets' 'EXCLUDE.assets = *.tmp' 'ALIGN.assets = 16'
  make_rules "$project" "${flags[@]}"
  for program in app app17; do
    finds "$project/$program" "$project/assets" "${awkward_names[@]}"
    finds_none "$project/$program" "${bad_names[@]}"
  done
  holds -F -- '--align 16' "$work/build.log" || fail "$case: ALIGN.assets is not passed on"
  build_step() { make_rules "$project" "${flags[@]}"; }
  changes_found build_step "$project/app" "$project/app17"
  # What mkhdr refuses stops make, naming it.
  make_rules_project "$work/missing" 'FOLDER.assets = nowhere'
  expect_failure "mkhdr: the folder $work/missing/nowhere does not exist" make -C "$work/missing" MKHDR="$build/mkhdr"
  make_rules_project "$work/nomatch" 'FOLDER.assets = .' 'GLOB.assets = *.png' 'REQUIRE_MATCH.assets = ON'
  expect_failure "mkhdr: no file of $work/nomatch matches '*.png'" make -C "$work/nomatch" MKHDR="$build/mkhdr"
  ;;
meson_route)
  # Meson, with the lines of the README: the same, through Ninja.
  command -v meson >/dev/null || skip "no meson"
  command -v ninja >/dev/null || skip "no ninja"
  awkward_tree "$project/assets"
  meson_project "$project"
  options=()
  [ ${#sanitize[@]} = 0 ] || options=(-Db_sanitize=address)
  meson_setup "$project" "$work/m" "${options[@]}"
  ninja_build "$work/m"
  for program in app app20; do
    finds "$work/m/$program" "$project/assets" "${awkward_names[@]}"
    finds_none "$work/m/$program" "${bad_names[@]}"
  done
  build_step() { ninja_build "$work/m"; }
  changes_found build_step "$work/m/app" "$work/m/app20"
  ;;
routes)
  # One folder by each route: the same names, the same bytes, the same
  # index header, and arrays of the same names.
  command -v make >/dev/null || skip "no make"
  command -v meson >/dev/null || skip "no meson"
  command -v nm >/dev/null || skip "no nm"
  awkward_tree "$project/assets"
  { head_lines
    printf 'add_executable(app main.c)\nmkbin_add_index(app NAME assets FOLDER assets BASE assets EXCLUDE "\\\\.tmp$")\n'
  } | lists
  c_program "$project/main.c"
  configure "$work/cmake"
  make_project "$work/cmake"
  make_rules_project "$work/make" "FOLDER.assets = $project/assets" "BASE.assets = $project/assets" \
    'EXCLUDE.assets = *.tmp'
  make_rules "$work/make" app
  meson_project "$work/meson"
  ln -s "$project/assets" "$work/meson/assets"
  meson_setup "$work/meson" "$work/meson/b"
  ninja_build "$work/meson/b"
  for program in "$work/cmake/app" "$work/make/app" "$work/meson/b/app"; do
    finds "$program" "$project/assets" "${awkward_names[@]}"
    nm "$program" | grep -o 'mkbin_assets_[0-9a-f]*$' | sort >"$program.arrays"
  done
  [ "$(wc -l <"$work/cmake/app.arrays")" = ${#awkward_names[@]} ] || fail "$case: CMake's arrays are not one a file"
  cmake_header=$(find "$work/cmake" -path '*/include/mkbin/assets.h')
  for route in make/mkbin.out/include meson/b; do
    cmp -s "$cmake_header" "$work/$route/mkbin/assets.h" ||
      { cat "$work/$route/mkbin/assets.h"; fail "$case: $route's header is not CMake's"; }
  done
  for route in make/app meson/b/app; do
    cmp -s "$work/cmake/app.arrays" "$work/$route.arrays" || fail "$case: $route's arrays are not named as CMake's"
  done
  echo "routes: CMake, make and Meson give the index the same names, bytes, header and arrays"
  ;;
meson_cross)
  # The Meson route in cross builds, mkhdr built for the build machine: a
  # mingw program whose index, under wine, is the native one's, and an
  # arm-none-eabi library whose index lies in .rodata and points at every
  # array.
  command -v meson >/dev/null || skip "no meson"
  command -v ninja >/dev/null || skip "no ninja"
  awkward_tree "$project/assets"
  meson_project "$project"
  walk_program "$project/walk.c"
  cat >>"$project/meson.build" <<'EOF'
if meson.is_cross_build() and host_machine.system() != 'windows'
  static_library('walk', 'walk.c', dependencies: embedded)
else
  executable('walk', 'walk.c', dependencies: embedded)
endif
EOF
  # A cross build of this project builds C for its host alone.
  sed -i "s/^project('app', 'c', 'cpp')$/project('app', 'c')/; /app20/d" "$project/meson.build"
  meson_setup "$project" "$work/native"
  ninja_build "$work/native"
  "$work/native/walk" >"$work/native.walk"
  [ "$(grep -c ' found$' "$work/native.walk")" = ${#awkward_names[@]} ] || { cat "$work/native.walk"; fail "$case: the native walk"; }
  cross_file() { # FILE C_COMPILER SYSTEM CPU_FAMILY CPU [C_ARGS [LINK_ARGS]]
    # mkbin's own project names C++, which a cross build needs for its host.
    printf "[binaries]\nc = '%s'\ncpp = '%s'\nar = '%s'\nstrip = '%s'\n[built-in options]\nc_args = [%s]\nc_link_args = [%s]\ncpp_args = [%s]\ncpp_link_args = [%s]\n[host_machine]\nsystem = '%s'\ncpu_family = '%s'\ncpu = '%s'\nendian = 'little'\n" \
      "$2" "${2%gcc}g++" "${2%gcc}ar" "${2%gcc}strip" "${6:-}" "${7:-}" "${6:-}" "${7:-}" "$3" "$4" "$5" >"$1"
  }
  ran=0
  if command -v x86_64-w64-mingw32-g++ >/dev/null && [ -x "$wine" ]; then
    cross_file "$work/mingw.txt" x86_64-w64-mingw32-gcc windows x86_64 x86_64
    meson_setup "$project" "$work/mingw" --cross-file "$work/mingw.txt"
    ninja_build "$work/mingw"
    wine_walk "$work/mingw" "$work/native.walk"
    ran=1
  fi
  if command -v arm-none-eabi-g++ >/dev/null && command -v arm-none-eabi-objdump >/dev/null; then
    cross_file "$work/arm.txt" arm-none-eabi-gcc none arm cortex-m3 "'-mcpu=cortex-m3', '-mthumb'" "'-specs=nosys.specs'"
    # Firmware is no position-independent code, which would put the
    # entries in .data.rel.ro.
    meson_setup "$project" "$work/arm" --cross-file "$work/arm.txt" -Db_staticpic=false
    ninja_build "$work/arm"
    object=$(find "$work/arm" -name '*assets.index.c.o' | head -n 1)
    [ -n "$object" ] || fail "$case: no object of the index"
    arm_index_points "$object"
    ran=1
  fi
  [ $ran = 1 ] || skip "neither x86_64-w64-mingw32-g++ with wine nor arm-none-eabi-g++"
  ;;
folder_roads)
  # The one source of a folder's index (mkhdr --folder, as the make rules
  # and Meson write it) on every road and in every standard, pedantic and
  # warning-free, with its arrays' options; each program's index is the
  # first one's.
  awkward_tree "$project/assets"
  walk_program "$project/walk.c"
  index_of() { # FOLDER [OPTIONS...]: the index's header and source there
    local folder=$1
    shift
    "$build/mkhdr" --folder --base "$project/assets" --exclude '*.tmp' "$@" -- assets "$project/assets" \
      "$folder/include/mkbin/assets.h" "$folder/assets.c" || fail "$case: mkhdr --folder failed"
  }
  walked() { # FOLDER COMPILER FLAGS...: the walk program's output, in $work/walked
    local folder=$1 compiler=$2
    shift 2
    $compiler -pedantic -Wall -Wextra -Werror "$@" -I "$folder/include" -I "$source/include" -c "$folder/assets.c" \
      -o "$folder/assets.o" 2>"$work/said" || { cat "$work/said"; fail "$case: $compiler $* does not compile the index"; }
    cc -DTERMINATED="${terminated:-0}" -I "$folder/include" -I "$source/include" "$project/walk.c" "$folder/assets.o" \
      -o "$folder/walk" || fail "$case: the walk program does not link with $compiler $*"
    "$folder/walk" >"$work/walked" || fail "$case: the walk program fails with $compiler $*"
  }
  index_of "$work/plain"
  walked "$work/plain" cc -std=c89
  cp "$work/walked" "$work/expected"
  [ "$(grep -c ' found$' "$work/expected")" = ${#awkward_names[@]} ] || { cat "$work/expected"; fail "$case: the first walk"; }
  compilers=(gcc clang)
  command -v clang-19 >/dev/null && compilers+=(clang-19)
  for compiler in "${compilers[@]}"; do
    command -v $compiler >/dev/null || continue
    for standard in c89 c99 c11 c17 c2x; do
      walked "$work/plain" $compiler -std=$standard -O2
      cmp -s "$work/walked" "$work/expected" || fail "$case: $compiler -std=$standard gives another index"
    done
    for standard in c++98 c++11 c++17 c++20; do
      walked "$work/plain" "$compiler -x c++" -std=$standard -O2
      cmp -s "$work/walked" "$work/expected" || fail "$case: $compiler -std=$standard (C++) gives another index"
    done
  done
  if command -v clang-19 >/dev/null; then
    walked "$work/plain" clang-19 -std=c23 -DMKBIN_ROAD_EMBED
    cmp -s "$work/walked" "$work/expected" || fail "$case: the road of #embed gives another index"
    nm "$work/plain/assets.o" >"$work/symbols"
    holds ' R mkbin_assets_' "$work/symbols" || fail "$case: the road of #embed does not define the arrays read-only"
  fi
  expect_failure "mkbin: this compiler has neither .incbin nor #embed" \
    cc -DMKBIN_ROAD_ITEMS -I "$work/plain/include" -I "$source/include" -c "$work/plain/assets.c" -o "$work/items.o"
  # The arrays' options: aligned, in their section, a zero behind each.
  index_of "$work/placed" --align 64 --section .mkbin_assets --null-terminated --private
  terminated=1 walked "$work/placed" cc -std=c99 -O2
  cmp -s "$work/walked" "$work/expected" || fail "$case: the placed arrays give another index"
  objdump -h "$work/placed/assets.o" | holds ' \.mkbin_assets ' || fail "$case: no section .mkbin_assets"
  nm "$work/placed/walk" | grep ' mkbin_assets_[0-9a-f]*$' >"$work/placed.symbols"
  [ "$(wc -l <"$work/placed.symbols")" = ${#awkward_names[@]} ] || fail "$case: not one array a file"
  while read -r address _ symbol; do
    [ $((16#$address % 64)) = 0 ] || fail "$case: $symbol is not aligned to 64"
  done <"$work/placed.symbols"
  ;;
make_cross)
  # The make rules with cross compilers: a mingw program whose index, under
  # wine, is the native one's, and arm-none-eabi objects whose index lies
  # in .rodata and points at every array.
  command -v make >/dev/null || skip "no make"
  awkward_tree "$project/assets"
  make_rules_project "$project" 'BASE.assets = assets' 'EXCLUDE.assets = *.tmp'
  make_rules "$project" walk
  "$project/walk" >"$work/native"
  [ "$(grep -c ' found$' "$work/native")" = ${#awkward_names[@]} ] || { cat "$work/native"; fail "$case: the native walk"; }
  ran=0
  if command -v x86_64-w64-mingw32-gcc >/dev/null && [ -x "$wine" ]; then
    rm -rf "$project/mkbin.out" "$project"/*.o
    make_rules "$project" CC=x86_64-w64-mingw32-gcc walk
    wine_walk "$project" "$work/native"
    ran=1
  fi
  if command -v arm-none-eabi-gcc >/dev/null && command -v arm-none-eabi-objdump >/dev/null; then
    rm -rf "$project/mkbin.out" "$project"/*.o
    make_rules "$project" CC=arm-none-eabi-gcc 'CFLAGS=-mcpu=cortex-m3 -mthumb -O2' mkbin.out/assets.index.o walk.o
    arm_index_points "$project/mkbin.out/assets.index.o"
    ran=1
  fi
  [ $ran = 1 ] || skip "neither x86_64-w64-mingw32-gcc with wine nor arm-none-eabi-gcc"
  ;;
folder)
  # Subfolders, blanks, non-ASCII names, an empty file, files taken and
  # left by pattern; C, C++17 and C++20; bad names found as none.
  mkdir -p "$project/assets/shaders/post fx" "$project/assets/fonts/ü" "$project/assets/empty dir"
  seeded_bytes "$project/assets/shaders/simple.frag" 3000 1
  seeded_bytes "$project/assets/shaders/post fx/blur it.glsl" 70000 2
  seeded_bytes "$project/assets/fonts/ü/Grüße mono.ttf" 12345 3
  : >"$project/assets/empty.txt"
  seeded_bytes "$project/assets/notes.tmp" 10 4
  # A byte above 127 sorts after every ASCII one, as memcmp compares.
  seeded_bytes "$project/assets/zeta.bin" 100 5
  seeded_bytes "$project/assets/Ähm.bin" 101 6
  { head_lines
    printf 'add_executable(app main.c)\nmkbin_add_index(app NAME assets FOLDER assets EXCLUDE "\\\\.tmp$")\n'
    printf 'add_executable(app17 main.cpp)\nset_target_properties(app17 PROPERTIES CXX_STANDARD 17)\n'
    printf 'mkbin_add_index(app17 NAME assets FOLDER assets BASE assets GLOB * NULL_TERMINATED ALIGN 16)\n'
    printf 'add_executable(app20 main.cpp)\nset_target_properties(app20 PROPERTIES CXX_STANDARD 20)\n'
    printf 'mkbin_add_index(app20 NAME assets FILES assets/empty.txt FOLDER assets/shaders GLOB *.frag *.glsl)\n'
  } | lists
  c_program "$project/main.c"
  cxx_program "$project/main.cpp"
  configure "$work/b" "${sanitize[@]}"
  make_project "$work/b"
  finds "$work/b/app" "$project" "assets/shaders/simple.frag" "assets/shaders/post fx/blur it.glsl" \
    "assets/fonts/ü/Grüße mono.ttf" "assets/empty.txt" "assets/zeta.bin" "assets/Ähm.bin"
  finds "$work/b/app17" "$project/assets" "shaders/simple.frag" "shaders/post fx/blur it.glsl" \
    "fonts/ü/Grüße mono.ttf" "empty.txt" "notes.tmp" "zeta.bin" "Ähm.bin"
  finds "$work/b/app20" "$project" "assets/shaders/simple.frag" "assets/shaders/post fx/blur it.glsl" \
    "assets/empty.txt"
  for program in app app17 app20; do
    finds_none "$work/b/$program" "" "assets/" "assets/shaders/" "assets/shaders" "../assets/empty.txt" \
      "assets/../assets/empty.txt" "assets//empty.txt" "/assets/empty.txt" "assets/empty.txt/" "zzz"
  done
  finds_none "$work/b/app" "assets/notes.tmp"
  ;;
changes)
  # A file added to the folder or removed from it is in the index at the
  # next build, without a reconfigure by hand; a touched file compiles
  # nothing, and a changed one of the same size only its own source.
  mkdir -p "$project/assets/sub"
  printf 'one' >"$project/assets/one.txt"
  printf 'two' >"$project/assets/sub/two.txt"
  { head_lines; printf 'add_executable(app main.c)\nmkbin_add_index(app NAME assets FOLDER assets BASE assets)\n'; } | lists
  c_program "$project/main.c"
  configure "$work/b"
  make_project "$work/b"
  finds "$work/b/app" "$project/assets" one.txt sub/two.txt
  printf 'three' >"$project/assets/sub/three.txt"
  make_project "$work/b"
  finds "$work/b/app" "$project/assets" one.txt sub/two.txt sub/three.txt
  rm "$project/assets/one.txt"
  make_project "$work/b"
  finds "$work/b/app" "$project/assets" sub/two.txt sub/three.txt
  finds_none "$work/b/app" one.txt
  touch "$project/assets/sub/two.txt"
  make_project "$work/b"
  [ -z "$(compiled)" ] || fail "$case: a touched file compiled $(compiled)"
  printf 'TWO' >"$project/assets/sub/two.txt"
  make_project "$work/b"
  compiled >"$work/compiled"
  [ "$(wc -l <"$work/compiled")" = 1 ] && holds /assets_ "$work/compiled" ||
    fail "$case: a changed file compiled $(tr '\n' ' ' <"$work/compiled")"
  finds "$work/b/app" "$project/assets" sub/two.txt sub/three.txt
  ;;
empty)
  # An empty folder gives an empty index, in C and in C++.
  mkdir -p "$project/assets/nothing here"
  { head_lines
    printf 'add_executable(app main.c)\nmkbin_add_index(app NAME assets FOLDER assets)\n'
    printf 'add_executable(appxx main.cpp)\nmkbin_add_index(appxx NAME assets FOLDER assets)\n'
  } | lists
  c_program "$project/main.c"
  cxx_program "$project/main.cpp"
  configure "$work/b" "${sanitize[@]}"
  make_project "$work/b"
  for program in app appxx; do
    finds "$work/b/$program" "$project"
    finds_none "$work/b/$program" "" "assets" "x"
  done
  ;;
shared)
  # From shared libraries that hide what they do not mark: a PUBLIC index
  # is found from the program that links its library, and a PRIVATE one's
  # entries are not exported.
  [ "$(uname -s)" = Linux ] || skip "an ELF host's shared libraries"
  command -v nm >/dev/null || skip "no nm"
  mkdir -p "$project/assets/sub"
  seeded_bytes "$project/assets/sub/p.bin" 999 7
  echo 'int lib_function(void) { return 1; }' >"$project/lib.c"
  { head_lines
    printf 'add_library(pub SHARED lib.c)\nadd_library(priv SHARED lib.c)\n'
    printf 'set_target_properties(pub priv PROPERTIES C_VISIBILITY_PRESET hidden)\n'
    printf 'mkbin_add_index(pub PUBLIC NAME assets FOLDER assets BASE assets)\n'
    printf 'mkbin_add_index(priv PRIVATE NAME hidden FOLDER assets BASE assets)\n'
    printf 'add_executable(app main.c)\ntarget_link_libraries(app pub)\n'
  } | lists
  c_program "$project/main.c"
  configure "$work/b"
  make_project "$work/b"
  finds "$work/b/app" "$project/assets" sub/p.bin
  nm -D --defined-only "$work/b/libpub.so" >"$work/pub.sym"
  nm -D --defined-only "$work/b/libpriv.so" >"$work/priv.sym"
  holds ' mkbin_assets_entries$' "$work/pub.sym" || fail "$case: the PUBLIC index's entries are not exported"
  ! holds 'mkbin_hidden' "$work/priv.sym" || fail "$case: the PRIVATE index's entries or arrays are exported"
  ;;
refusals)
  # Each stops configuring with a message that names what to mend.
  mkdir -p "$project/assets" "$project/other"
  printf 'x' >"$project/assets/a.txt"
  printf 'y' >"$project/other/b.txt"
  echo 'int main(void) { return 0; }' >"$project/main.c"
  refused() { # TEXT CALL
    { head_lines; printf 'add_executable(app main.c)\n%s\n' "$2"; } | lists
    rm -rf "$work/b"
    expect_failure "$1" cmake -S "$project" -B "$work/b" -Dmkbin_DIR="$build"
  }
  refused "mkbin_add_index: the folder $project/missing does not exist" \
    'mkbin_add_index(app NAME assets FOLDER missing)'
  refused "mkbin_add_index: no file of $project/assets matches '*.png'" \
    'mkbin_add_index(app NAME assets FOLDER assets GLOB *.png REQUIRE_MATCH)'
  refused "mkbin_add_index: $project/other/b.txt is not below the base folder $project/assets; give BASE" \
    'mkbin_add_index(app NAME assets FILES other/b.txt BASE assets)'
  refused "mkbin_add_index: give the index a NAME" 'mkbin_add_index(app FOLDER assets)'
  refused "mkbin_add_index: 'my-assets' is not a C identifier; give the index another NAME" \
    'mkbin_add_index(app NAME my-assets FOLDER assets)'
  refused "mkbin_add_index: GLOB, EXCLUDE and REQUIRE_MATCH choose the files of a FOLDER" \
    'mkbin_add_index(app NAME assets FILES assets/a.txt GLOB *.txt)'
  refused "mkbin_add_index: there is no target 'lib' yet" 'mkbin_add_index(lib NAME assets FOLDER assets)'
  ;;
*) fail "no case $case" ;;
esac
echo "index: $case"
