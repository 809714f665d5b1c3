#!/usr/bin/env bash
# The CMake functions as consumer projects meet them, in the layouts real
# projects have; each CASE is a test of its own:
#   embed_test.sh CASE SOURCE_DIR BUILD_DIR
# The projects find this build tree as the package (mkbin_DIR), or take the
# source tree in (add_subdirectory) where the case is about that.
set -euo pipefail
case=$1 source=$(cd "$2" && pwd) build=$(cd "$3" && pwd)
. "$(dirname "$0")/shell_support.sh"
command -v cc >/dev/null || skip "no C compiler"
generators=("Unix Makefiles")
command -v ninja >/dev/null && generators+=(Ninja)
project=$work/project
mkdir -p "$project"

# A project's CMakeLists.txt: its head, then the lines given.
lists() { # [FOLDER] < lines
  local folder=${1:-$project}
  mkdir -p "$folder"
  cat >"$folder/CMakeLists.txt"
}
head_lines() { # [MINIMUM_VERSION]
  printf 'cmake_minimum_required(VERSION %s)\nproject(consumer C CXX)\nfind_package(mkbin 2 REQUIRED)\n' \
    "${1:-3.20}"
}
configure() { # FOLDER [SETTINGS...]
  local folder=$1
  shift
  cmake -S "$project" -B "$folder" -Dmkbin_DIR="$build" "$@" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; fail "$case: the project does not configure"; }
}
make_project() { # FOLDER: builds, and keeps what the build said
  cmake --build "$1" -j 4 >"$work/build.log" 2>&1 || { tail -40 "$work/build.log"; fail "$case: the build failed"; }
}
# A program that writes the bytes of the array NAME, from HEADER.
show_source() { # FILE NAME HEADER
  printf '#include <stdio.h>\n#include "%s"\nint main(void) { return fwrite(%s, 1, %s_size, stdout) != %s_size; }\n' \
    "$3" "$2" "$2" "$2" >"$1"
}
same() { # PROGRAM FILE
  "$1" | cmp -s - "$2" || fail "$case: $(basename "$1") does not give the bytes of $(basename "$2")"
}
# random_file FILE SIZE: bytes of their own at each call, the same in every run.
random_seed=0
random_file() { random_seed=$((random_seed + 1)); seeded_bytes "$1" "$2" "$random_seed"; }

case $case in
subfolder_call)
  # The target in the top folder, the call in a subfolder, in a project
  # that asks for CMake 3.18 only.
  mkdir -p "$project/assets"
  random_file "$project/assets/data.bin" 5000
  { head_lines 3.18; printf 'add_executable(app main.c)\nadd_subdirectory(assets)\n'; } | lists
  echo 'mkbin_add_array(app data.bin ARRAY_NAME data)' | lists "$project/assets"
  show_source "$project/main.c" data mkbin/data.h
  for generator in "${generators[@]}"; do
    configure "$work/b-${generator// /}" -G "$generator"
    make_project "$work/b-${generator// /}"
    same "$work/b-${generator// /}/app" "$project/assets/data.bin"
  done
  ;;
before_target)
  printf 'x' >"$project/data.bin"
  { head_lines; printf 'mkbin_add_array(app data.bin)\nadd_executable(app main.c)\n'; } | lists
  echo 'int main(void) { return 0; }' >"$project/main.c"
  expect_failure "there is no target 'app' yet; call it after the add_executable or add_library that makes it" \
    cmake -S "$project" -B "$work/b" -Dmkbin_DIR="$build"
  ;;
system_headers)
  # Arrays named like system headers shadow none of them.
  printf 'hello' >"$project/time.bin"
  printf 'world' >"$project/string.bin"
  { head_lines
    printf 'add_executable(app main.c)\nmkbin_add_array(app time.bin)\n'
    printf 'mkbin_add_array(app string.bin ARRAY_NAME string)\n'; } | lists
  cat >"$project/main.c" <<'EOF'
#include <string.h>
#include <time.h>
#include "mkbin/time_bin.h"
#include "mkbin/string.h"
int main(void)
{
    time_t now = time(NULL);
    return now > 0 && strlen("abc") == 3 && memcmp(time_bin, "hello", time_bin_size) == 0 &&
           memcmp(string, "world", string_size) == 0 ? 0 : 1;
}
EOF
  configure "$work/b"
  make_project "$work/b"
  "$work/b/app" || fail "$case: the arrays or the system headers are wrong"
  ;;
stale_header)
  # A header that no step writes any more is not found: after a rename of
  # the array, and after a change of PREFIX.
  printf 'logo' >"$project/logo.bin"
  { head_lines; printf 'add_executable(app main.c)\nmkbin_add_array(app logo.bin ARRAY_NAME ${NAME} PREFIX ${PREFIX})\n'; } | lists
  show_source "$project/main.c" logo mkbin/logo.h
  configure "$work/b" -DNAME=logo -DPREFIX=mkbin
  make_project "$work/b"
  configure "$work/b" -DNAME=logo2 -DPREFIX=mkbin
  expect_failure "mkbin/logo.h" cmake --build "$work/b"
  show_source "$project/main.c" logo2 mkbin/logo2.h
  make_project "$work/b"
  configure "$work/b" -DNAME=logo2 -DPREFIX=assets
  expect_failure "mkbin/logo2.h" cmake --build "$work/b"
  ;;
file_names)
  # Any name a file can have here, with the default array names made of
  # the whole name; several files in one call.
  mkdir -p "$project/odd folder (1)"
  names=("my-logo.png" "a b.bin" "it's.bin" "#hash.bin" "\$dollar.bin" "%100.bin" "simple.frag" "simple.vert" "noextension")
  arrays=(my_logo_png a_b_bin it_s_bin _hash_bin _dollar_bin _100_bin simple_frag simple_vert noextension)
  call="mkbin_add_array(app"
  main='#include <stdio.h>'
  body=''
  for i in "${!names[@]}"; do
    random_file "$project/odd folder (1)/${names[$i]}" $((100 + i))
    call+=" \"odd folder (1)/${names[$i]}\""
    main+=$'\n'"#include \"mkbin/${arrays[$i]}.h\""
    body+=" fwrite(${arrays[$i]}, 1, ${arrays[$i]}_size, stdout);"
  done
  # A name that makes no identifier of its own is given one.
  random_file "$project/odd folder (1)/ünï.bin" 77
  main+=$'\n#include "mkbin/unicode.h"'
  body+=" fwrite(unicode, 1, unicode_size, stdout);"
  printf '%s\nint main(void) {%s return 0; }\n' "$main" "$body" >"$project/main.c"
  { head_lines; echo 'add_executable(app main.c)'; echo "$call)"
    echo 'mkbin_add_array(app "odd folder (1)/ünï.bin" ARRAY_NAME unicode)'; } | lists
  { for i in "${!names[@]}"; do cat "$project/odd folder (1)/${names[$i]}"; done
    cat "$project/odd folder (1)/ünï.bin"; } >"$work/expected"
  for generator in "${generators[@]}"; do
    configure "$work/b-${generator// /}" -G "$generator"
    make_project "$work/b-${generator// /}"
    same "$work/b-${generator// /}/app" "$work/expected"
  done
  ;;
incremental)
  # A touched file makes nothing again; a change of its bytes makes again
  # only the array's own source, a change of its size what includes it.
  { head_lines; printf 'add_executable(app main.c other.c)\nmkbin_add_array(app font.bin)\n'; } | lists
  show_source "$project/main.c" font_bin mkbin/font_bin.h
  printf '#include "mkbin/font_bin.h"\nint other(void) { return (int)font_bin_size; }\n' >"$project/other.c"
  for generator in "${generators[@]}"; do
    dir="$work/b-${generator// /}"
    random_file "$project/font.bin" 3000
    configure "$dir" -G "$generator"
    make_project "$dir"
    compiled() { grep -Eo 'Building C object [^ ]*' "$work/build.log" | sed 's|.*/||' | sort | tr '\n' ' '; }
    touch "$project/font.bin"
    make_project "$dir"
    [ -z "$(compiled)" ] || fail "$generator: a touched file compiled $(compiled)"
    random_file "$project/font.bin" 3000
    touch "$project/font.bin"
    make_project "$dir"
    [ "$(compiled)" = "font_bin.c.o " ] || fail "$generator: new bytes compiled $(compiled)"
    same "$dir/app" "$project/font.bin"
    random_file "$project/font.bin" 3001
    touch "$project/font.bin"
    make_project "$dir"
    [ "$(compiled)" = "font_bin.c.o main.c.o other.c.o " ] || fail "$generator: a new size compiled $(compiled)"
    same "$dir/app" "$project/font.bin"
    make_project "$dir"
    if grep -Eq 'Embedding|Building|Linking' "$work/build.log"; then
      cat "$work/build.log"; fail "$generator: a build with nothing changed did something"
    fi
  done
  ;;
cross_subproject)
  # This tree taken in by a project that cross-builds for aarch64: a build
  # with nothing changed does nothing, the host programs' build included.
  for tool in aarch64-linux-gnu-gcc aarch64-linux-gnu-g++ ninja; do
    command -v $tool >/dev/null || skip "no $tool"
  done
  printf 'cross' >"$project/data.bin"
  printf 'cmake_minimum_required(VERSION 3.20)\nproject(cross C CXX)\nadd_subdirectory(%s mkbin)\n' "$source" | lists
  printf 'add_executable(app main.c)\nmkbin_add_array(app data.bin)\n' >>"$project/CMakeLists.txt"
  show_source "$project/main.c" data_bin mkbin/data_bin.h
  cmake -S "$project" -B "$work/b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$source/cmake/toolchains/aarch64-linux-gnu.cmake" \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "the cross build does not configure"; }
  make_project "$work/b"
  make_project "$work/b"
  [ "$(ninja -C "$work/b" -n | tail -1)" = "ninja: no work to do." ] ||
    { ninja -C "$work/b" -n; fail "a cross build with nothing changed has work to do"; }
  if command -v qemu-aarch64 >/dev/null; then
    qemu-aarch64 -L /usr/aarch64-linux-gnu "$work/b/app" | cmp -s - "$project/data.bin" ||
      fail "the cross-built program gives the wrong bytes"
  fi
  ;;
libraries)
  # A static and a shared library hold the arrays, PUBLIC for what links
  # them; a library of assets alone; one copy however many include it.
  mkdir -p "$project/assets"
  random_file "$project/assets/icon.bin" 700
  random_file "$project/assets/shader.glsl" 300
  random_file "$project/assets/own.bin" 50
  { head_lines
    cat <<'EOF'
add_subdirectory(assets)
add_executable(app main.c other.c)
target_link_libraries(app PRIVATE icons shaders)
EOF
  } | lists
  lists "$project/assets" <<'EOF'
add_library(icons STATIC)
mkbin_add_array(icons PUBLIC icon.bin)
add_library(shaders SHARED lookup.c)
set_target_properties(shaders PROPERTIES C_VISIBILITY_PRESET hidden)
mkbin_add_array(shaders PUBLIC shader.glsl)
mkbin_add_array(shaders own.bin)
EOF
  printf '#include "mkbin/own_bin.h"\nint own_first(void) { return own_bin[0]; }\n' >"$project/assets/lookup.c"
  cat >"$project/main.c" <<'EOF'
#include <stdio.h>
#include "mkbin/icon_bin.h"
#include "mkbin/shader_glsl.h"
int other(void);
int main(void)
{
    fwrite(icon_bin, 1, icon_bin_size, stdout);
    fwrite(shader_glsl, 1, shader_glsl_size, stdout);
    return other();
}
EOF
  printf '#include "mkbin/icon_bin.h"\nint other(void) { return icon_bin_size == 700 ? 0 : 1; }\n' >"$project/other.c"
  cat "$project/assets/icon.bin" "$project/assets/shader.glsl" >"$work/expected"
  configure "$work/b"
  make_project "$work/b"
  same "$work/b/app" "$work/expected"
  [ "$(nm "$work/b/app" | grep -c ' mkbin_icon_bin$')" -eq 1 ] || fail "not one copy of icon_bin"
  nm -D --defined-only "$work/b/assets/libshaders.so" >"$work/exports"
  holds ' mkbin_shader_glsl$' "$work/exports" || fail "the PUBLIC array is not exported by the shared library"
  ! holds ' mkbin_own_bin$' "$work/exports" || fail "the PRIVATE array is exported by the shared library"
  ;;
made_by_build)
  # A file that the build makes: by a custom command, and a target's own
  # file, for mkbin_add_image too; the step runs after it by itself.
  cp "$source/examples/prog.TLD" "$project/prog.TLD"
  { head_lines
    cat <<'EOF'
add_custom_command(OUTPUT made.bin COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/prog.TLD made.bin)
add_executable(fw fw.c)
add_executable(app main.c)
mkbin_add_array(app ${CMAKE_CURRENT_BINARY_DIR}/made.bin $<TARGET_FILE:fw>)
add_custom_command(OUTPUT image.TLD COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/prog.TLD image.TLD)
mkbin_add_image(app ${CMAKE_CURRENT_BINARY_DIR}/image.TLD)
EOF
  } | lists
  echo 'int main(void) { return 0; }' >"$project/fw.c"
  cat >"$project/main.c" <<'EOF'
#include <stdio.h>
#include "mkbin/made_bin.h"
#include "mkbin/fw.h"
#include "mkbin/image.h"
int main(void)
{
    fwrite(made_bin, 1, made_bin_size, stdout);
    fwrite(fw, 1, fw_size, stdout);
    fwrite(image, 1, image_size, stdout);
    return 0;
}
EOF
  for generator in "${generators[@]}"; do
    dir="$work/b-${generator// /}"
    configure "$dir" -G "$generator"
    make_project "$dir"
    (cd "$work" && "$build/mkbin" "$project/prog.TLD" image.BIN >/dev/null)
    cat "$project/prog.TLD" "$dir/fw" "$work/image.BIN" >"$work/expected"
    same "$dir/app" "$work/expected"
  done
  ;;
other_folder)
  # A file that a custom command of another folder makes, waited for
  # through DEPENDS on the target that makes it, on both generators; the
  # build's message names a target's own file by its target.
  cp "$source/examples/prog.TLD" "$project/prog.TLD"
  mkdir -p "$project/firmware" "$project/app"
  { head_lines; printf 'add_subdirectory(firmware)\nadd_subdirectory(app)\n'; } | lists
  lists "$project/firmware" <<'EOF'
add_custom_command(OUTPUT blob.bin COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/prog.TLD blob.bin)
add_custom_target(blob DEPENDS blob.bin)
add_executable(coproc_fw fw.c)
EOF
  echo 'int main(void) { return 0; }' >"$project/firmware/fw.c"
  lists "$project/app" <<'EOF'
add_executable(app main.c)
mkbin_add_array(app ${PROJECT_BINARY_DIR}/firmware/blob.bin DEPENDS blob)
mkbin_add_array(app $<TARGET_FILE:coproc_fw>)
EOF
  cat >"$project/app/main.c" <<'EOF'
#include <stdio.h>
#include "mkbin/blob_bin.h"
#include "mkbin/coproc_fw.h"
int main(void) { return fwrite(blob_bin, 1, blob_bin_size, stdout) != blob_bin_size || coproc_fw_size == 0; }
EOF
  for generator in "${generators[@]}"; do
    dir="$work/b-${generator// /}"
    configure "$dir" -G "$generator"
    make_project "$dir"
    same "$dir/app/app" "$project/prog.TLD"
    holds "Embedding the file of target coproc_fw as coproc_fw" "$work/build.log" ||
      { cat "$work/build.log"; fail "$generator: the message does not name the target"; }
    ! holds 'TARGET_FILE' "$work/build.log" || fail "$generator: the message shows a generator expression"
  done
  ;;
old_caller)
  # A project that asks for CMake 2.8.12, whose policies lack IN_LIST and
  # more: the functions run under their own.
  printf 'hello' >"$project/data.bin"
  { head_lines 2.8.12; printf 'add_executable(app main.c)\nmkbin_add_array(app data.bin)\nmkbin_add_image(app prog.TLD)\n'; } | lists
  cp "$source/examples/prog.TLD" "$project/prog.TLD"
  cat >"$project/main.c" <<'EOF'
#include <stdio.h>
#include "mkbin/data_bin.h"
#include "mkbin/prog.h"
int main(void) { return fwrite(data_bin, 1, data_bin_size, stdout) != data_bin_size || prog_size != 13; }
EOF
  configure "$work/b"
  make_project "$work/b"
  same "$work/b/app" "$project/data.bin"
  ;;
settings)
  # PREFIX keeps a project's own include lines; NULL_TERMINATED gives the
  # text; LTO and C++ alone build too.
  printf 'precision mediump float;' >"$project/frag.glsl"
  { head_lines
    cat <<'EOF'
add_executable(app main.c)
mkbin_add_array(app frag.glsl ARRAY_NAME frag PREFIX wlm/glsl NULL_TERMINATED)
set_property(TARGET app PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
add_executable(app_cpp main.cpp)
mkbin_add_array(app_cpp frag.glsl ARRAY_NAME frag PREFIX wlm/glsl NULL_TERMINATED)
target_compile_features(app_cpp PRIVATE cxx_std_17)
EOF
  } | lists
  printf '#include <string.h>\n#include <wlm/glsl/frag.h>\nint main(void) { return strcmp(frag_text, "precision mediump float;") != 0; }\n' >"$project/main.c"
  printf '#include <wlm/glsl/frag.h>\nint main() { return frag_view() == "precision mediump float;" ? 0 : 1; }\n' >"$project/main.cpp"
  configure "$work/b" -DCMAKE_BUILD_TYPE=Release
  make_project "$work/b"
  "$work/b/app" || fail "PREFIX, NULL_TERMINATED or LTO: wrong text"
  "$work/b/app_cpp" || fail "C++: wrong view of the text"
  ;;
only_cxx)
  # A project without C: the defining source is C++.
  printf 'bytes' >"$project/data.bin"
  printf 'cmake_minimum_required(VERSION 3.20)\nproject(cxx CXX)\nfind_package(mkbin 2 REQUIRED)\n' | lists
  printf 'add_executable(app main.cpp)\nmkbin_add_array(app data.bin)\n' >>"$project/CMakeLists.txt"
  printf '#include <cstdio>\n#include "mkbin/data_bin.h"\nint main() { return std::fwrite(data_bin, 1, data_bin_size, stdout) != data_bin_size; }\n' \
    >"$project/main.cpp"
  configure "$work/b"
  make_project "$work/b"
  same "$work/b/app" "$project/data.bin"
  ;;
folder_input)
  # A folder given as the file fails the build, and says why.
  mkdir "$project/d.bin"
  { head_lines; printf 'add_executable(app main.c)\nmkbin_add_array(app d.bin)\n'; } | lists
  echo 'int main(void) { return 0; }' >"$project/main.c"
  configure "$work/b"
  expect_failure "d.bin is a folder, not a file" cmake --build "$work/b"
  ;;
*) fail "no case $case" ;;
esac
echo "embed: $case"
