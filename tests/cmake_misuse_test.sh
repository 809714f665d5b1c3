#!/usr/bin/env bash
# Misuse of the CMake functions and settings stops at configure time with a
# message that says what is wrong and how to mend it: host programs that
# aren't there, two files that would make one array, an array name that is
# a keyword, an alignment or section that can't be.
#   cmake_misuse_test.sh SOURCE_DIR
set -euo pipefail
source=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/project/a" "$work/project/b"
printf 'A' >"$work/project/a/logo.png"
printf 'B' >"$work/project/b/logo.png"
cat >"$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(misuse C)
add_subdirectory("${MKBIN_SOURCE}" mkbin)
add_executable(app main.c)
if(CASE STREQUAL "same_name")
  mkbin_add_array(app a/logo.png)
  mkbin_add_array(app b/logo.png)
elseif(CASE STREQUAL "keyword")
  mkbin_add_array(app a/logo.png ARRAY_NAME int)
elseif(CASE STREQUAL "cxx_keyword")
  mkbin_add_array(app a/logo.png ARRAY_NAME class)
elseif(CASE STREQUAL "align")
  mkbin_add_array(app a/logo.png ALIGN 3)
elseif(CASE STREQUAL "section")
  mkbin_add_array(app a/logo.png SECTION "x y")
elseif(CASE STREQUAL "fine")
  mkbin_add_array(app a/logo.png)
  mkbin_add_array(app b/logo.png ARRAY_NAME logo_b)
endif()
CMAKE
echo 'int main(void) { return 0; }' >"$work/project/main.c"

# expect CASE TEXT [SETTINGS...]: configuring fails and says TEXT.
expect() {
  local case=$1 text=$2
  shift 2
  if cmake -S "$work/project" -B "$work/build" -DMKBIN_SOURCE="$source" -DCASE="$case" "$@" \
      >"$work/log" 2>&1; then
    echo "misuse '$case' was accepted"; exit 1
  fi
  grep -qF -- "$text" <(tr -s ' \n' ' ' <"$work/log") ||
    { echo "misuse '$case': the message does not say '$text':"; cat "$work/log"; exit 1; }
}
cmake -S "$work/project" -B "$work/build" -DMKBIN_SOURCE="$source" -DCASE=fine >"$work/log" 2>&1 ||
  { cat "$work/log"; echo "a sound use was refused"; exit 1; }
expect same_name "both $work/project/a/logo.png and $work/project/b/logo.png would make the array 'logo' in target app; give one of them another ARRAY_NAME"
expect keyword "'int' is a C or C++ keyword"
expect cxx_keyword "'class' is a C or C++ keyword"
expect align "ALIGN '3' is not a power of two"
expect section "is not a section name"
expect fine "MKBIN_HOST_MKBIN names $work/none, which does not exist" \
  -DMKBIN_HOST_MKBIN="$work/none" -DMKBIN_HOST_MKARR="$work/none"
expect fine "set both MKBIN_HOST_MKBIN and MKBIN_HOST_MKARR, or neither" \
  -DMKBIN_HOST_MKBIN="$work/project/main.c" -DMKBIN_HOST_MKARR=
echo "misuse: every case stops at configure time with its message"
