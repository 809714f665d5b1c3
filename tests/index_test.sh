#!/usr/bin/env bash
# mkbin_add_index as consumer projects meet it: a folder of files as one
# index, found by name from C and C++; each CASE is a test of its own:
#   index_test.sh CASE SOURCE_DIR BUILD_DIR
# The projects find this build tree as the package (mkbin_DIR).
set -euo pipefail
case=$1 build=$(cd "$3" && pwd)
. "$(dirname "$0")/shell_support.sh"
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

case $case in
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
