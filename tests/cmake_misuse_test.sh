#!/usr/bin/env bash
# Misuse of the CMake functions and settings stops at configure time with a
# message that says what is wrong and how to mend it; each CASE is a test
# of its own:
#   cmake_misuse_test.sh CASE SOURCE_DIR
set -euo pipefail
case=$1 source=$(cd "$2" && pwd)
. "$(dirname "$0")/shell_support.sh"
mkdir -p "$work/project/a" "$work/project/b" "$work/project/c\\d" "$work/project/e;f"
for file in a/logo.png b/logo.png a/int 'c\d/x.bin' 'e;f/y.bin'; do printf 'A' >"$work/project/$file"; done
cat >"$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(misuse C)
add_subdirectory("${MKBIN_SOURCE}" mkbin)
add_executable(app main.c)
add_library(only_interface INTERFACE)
add_custom_target(custom)
cmake_language(EVAL CODE "${CASE}")
CMAKE
echo 'int main(void) { return 0; }' >"$work/project/main.c"

# refused CODE TEXT [SETTINGS...]: configuring with CODE fails and says TEXT.
refused() {
  local code=$1 text=$2
  shift 2
  expect_failure "$text" cmake -S "$work/project" -B "$work/build" -DMKBIN_SOURCE="$source" "-DCASE=$code" "$@"
}
accepted() { # CODE
  cmake -S "$work/project" -B "$work/build" -DMKBIN_SOURCE="$source" "-DCASE=$1" >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "a sound use was refused: $1"; }
}
p=$work/project

case_sound_uses() {
  accepted $'mkbin_add_array(app a/logo.png)\nmkbin_add_array(app b/logo.png ARRAY_NAME logo_b)'
  accepted 'mkbin_add_array(app ${CMAKE_CURRENT_BINARY_DIR}/later.bin)
  add_custom_command(OUTPUT later.bin COMMAND ${CMAKE_COMMAND} -E touch later.bin)'
}
# Names that clash in one target, in one call or across calls.
case_clash_across_calls() {
  refused $'mkbin_add_array(app a/logo.png)\nmkbin_add_array(app b/logo.png)' \
    "both $p/a/logo.png and $p/b/logo.png would declare 'logo_png' in target app; give one of them another ARRAY_NAME"
}
case_clash_in_one_call() {
  refused 'mkbin_add_array(app a/logo.png b/logo.png)' "both $p/a/logo.png and $p/b/logo.png would declare 'logo_png'"
}
case_clash_of_declared_names() {
  refused $'mkbin_add_array(app a/logo.png ARRAY_NAME foo)\nmkbin_add_array(app b/logo.png ARRAY_NAME foo_size)' \
    "both $p/a/logo.png and $p/b/logo.png would declare 'foo_size'"
}
# Keywords and reserved names, given or derived.
case_keyword_given() {
  refused 'mkbin_add_array(app a/logo.png ARRAY_NAME int)' "'int' is a C or C++ keyword; give another ARRAY_NAME"
  refused 'mkbin_add_array(app a/logo.png ARRAY_NAME class)' "'class' is a C or C++ keyword"
}
case_keyword_derived() {
  refused 'mkbin_add_array(app a/int)' "'int' is a C or C++ keyword; the name comes from $p/a/int: give ARRAY_NAME"
}
case_reserved_names() {
  local name
  for name in _Pragma _Logo a__b; do
    refused "mkbin_add_array(app a/logo.png ARRAY_NAME $name)" "'$name' is reserved to the compiler"
  done
}
# Options without their values, or with values that can't be.
case_options_without_values() {
  local option
  for option in ALIGN SECTION ARRAY_NAME PREFIX; do
    refused "mkbin_add_array(app a/logo.png $option)" "$option given without a value"
  done
}
case_bad_settings() {
  refused 'mkbin_add_array(app a/logo.png ALIGN 3)' "ALIGN '3' is not a power of two"
  refused 'mkbin_add_array(app a/logo.png SECTION "x y")' "is not a section name"
  refused 'mkbin_add_array(app a/logo.png PREFIX ../up)' "PREFIX '../up' is not a relative folder"
}
case_one_name_for_two_files() {
  refused 'mkbin_add_array(app a/logo.png b/logo.png ARRAY_NAME one)' "ARRAY_NAME names one array, and 2 files are given"
}
# Files: one that is not there and that nothing makes, names CMake can't carry.
case_missing_file() {
  refused 'mkbin_add_array(app a/none.png)' "$p/a/none.png does not exist, and no step of the build makes it"
}
case_names_cmake_cant_carry() {
  refused 'mkbin_add_array(app "c\\d/x.bin")' 'c\d/x.bin'"' holds a character"
  refused 'mkbin_add_array(app "e;f/y.bin")' "e;f/y.bin' holds a character"
}
# Targets that compile nothing, and a call before its target.
case_targets_that_compile_nothing() {
  refused 'mkbin_add_array(only_interface a/logo.png)' "only_interface compiles no sources, so it can't hold an array; embed into an executable or a library"
  refused 'mkbin_add_array(custom a/logo.png)' "custom compiles no sources"
  refused 'mkbin_add_array(app INTERFACE a/logo.png)' "app compiles no sources"
}
case_call_before_target() {
  refused $'mkbin_add_array(later a/logo.png)\nadd_executable(later main.c)' "there is no target 'later' yet"
}
# Host programs for a cross build.
case_host_programs() {
  refused 'mkbin_add_array(app a/logo.png)' "MKBIN_HOST_MKBIN names $work/none, which does not exist" \
    -DMKBIN_HOST_MKBIN="$work/none" -DMKBIN_HOST_MKARR="$work/none"
  refused 'mkbin_add_array(app a/logo.png)' "set both MKBIN_HOST_MKBIN and MKBIN_HOST_MKARR, or neither" \
    -DMKBIN_HOST_MKBIN="$work/project/main.c" -DMKBIN_HOST_MKARR=
  : >"$work/mkarr"
  refused 'mkbin_add_array(app a/logo.png)' "there is no $work/mkhdr beside MKBIN_HOST_MKARR" \
    -DMKBIN_HOST_MKBIN="$work/project/main.c" -DMKBIN_HOST_MKARR="$work/mkarr"
}

declare -F "case_$case" >/dev/null || fail "no case $case"
"case_$case"
echo "misuse: $case stops at configure time with its message"
