#!/usr/bin/env bash
# The header and the defining source that the build steps write beside the
# array text: a file of all 256 byte values, a random MiB, an empty file
# and a text, compiled as C and C++ in every standard by gcc and clang (and
# clang-19, which takes #embed in C23) with -Wall -Wextra -pedantic
# -Werror, by programs of two translation units that include the header
# and one defining source. On every road (#embed, .incbin, items) the bytes
# read back equal the file, the program holds one copy, NAME_size is a
# constant expression that rewrites no other name, the array lies in
# read-only memory, ALIGN and SECTION place it, NULL_TERMINATED puts a zero
# behind it, and C++ gets views. The cross compilers for small targets
# (avr-gcc, arm-none-eabi-gcc, sdcc) compile it where they are installed.
#   header_test.sh CASE MKBIN MKARR SOURCE_DIR
# CASE is one of: standards (every compiler and standard, on the default
# road and that of items), roads (which road each compiler takes, #embed
# included), placement (read-only, ALIGN, SECTION), text (NULL_TERMINATED),
# huge (a size beyond a C int), views (C++), other_hosts (the cross
# compilers of other hosts), small_targets (avr, arm, 8051).
set -euo pipefail
case=$1 mkbin=$2 mkarr=$3 source=$4
. "$(dirname "$0")/shell_support.sh"
cd "$work"

# array NAME FILE [ALIGN] [SECTION] [NULL_TERMINATED]: the array text in
# folder NAME (mkarr named it NAME), then the header and the defining source.
array() {
  mkdir -p "$1"
  (cd "$1" && "$mkarr" "$work/$2" "$1.ARR")
  cmake "-DNAME=$1" "-DBYTES=$work/$2" "-DARRAY_TEXT=$work/$1/$1.ARR" "-DALIGN=${3:-}" \
    "-DSECTION=${4:-}" "-DNULL_TERMINATED=${5:-}" -P "$source/cmake/consumer/mkbin_header.cmake"
}

head -c 1048576 /dev/urandom >mib.bin
printf "$(for i in $(seq 0 255); do printf '\\%03o' $i; done)" >all.bin
[ "$(wc -c <all.bin)" -eq 256 ] || fail "could not make all.bin"
: >none.bin
printf 'void main() { gl_FragColor = vec4(1.0); }\n' >text.bin
array all all.bin
array mib mib.bin
array none none.bin
array placed all.bin 64 .mkbin_data
array text text.bin "" "" ON
cp all.bin placed.bin
[ "$(wc -c <mib/mib.h)" -lt 4000 ] || fail "the header holds more than declarations"

# A program of two translation units that both include NAME.h: one writes
# the bytes to standard output, the other checks NAME_size as a constant
# and that it rewrites no other name.
program() { # NAME SIZE EXT
  local name=$1 size=$2 ext=$3
  cat >"$name-main.$ext" <<EOF
#include <stdio.h>
#include "$name.h"
int check_$name(int);
int main(void)
{
  if (check_$name(1) != 1)
      return 2;
  return fwrite($name, 1, ${name}_size, stdout) == ${name}_size ? 0 : 1;
}
EOF
  cat >"$name-check.$ext" <<EOF
#include "$name.h"
#if defined(__cplusplus) && __cplusplus >= 201103L
static_assert(${name}_size == $size, "size");
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
_Static_assert(${name}_size == $size, "size");
#endif
struct style { int ${name}_size; };
static char bound[${name}_size + 1];
int check_$name(int x)
{
  struct style style;
  style.${name}_size = x;
  bound[0] = (char)$name[0];
  switch (style.${name}_size - 1 + ${name}_size) {
  case ${name}_size:
      return 1;
  default:
      return bound[0] == 0 ? 0 : 3;
  }
}
EOF
}
for name_size in all:256 mib:1048576 none:0 placed:256 text:42; do
  program ${name_size%:*} ${name_size#*:} c
  cp ${name_size%:*}-main.c ${name_size%:*}-main.cpp
  cp ${name_size%:*}-check.c ${name_size%:*}-check.cpp
done

compilers=()
for cc in gcc clang clang-19; do command -v $cc >/dev/null && compilers+=($cc); done
[ ${#compilers[@]} -gt 0 ] || skip "no C compiler"
flags=(-Wall -Wextra -pedantic -Werror)
builds=0
# build COMPILER STD NAME EXT [ROAD]: compiles, links, runs, compares; the
# defining source as C, or as C++ for a C++ build whose project has no C.
build() {
  local cc=$1 std=$2 name=$3 ext=$4 road=${5:-} cxx definition
  cxx=${cc/gcc/g++}
  cxx=${cxx/clang/clang++}
  local compiler=$cc language=c
  if [ $ext = cpp ]; then compiler=$cxx language=c++; fi
  command -v $compiler >/dev/null || return 0
  local exe="$work/$name-$cc-$std${road:+-$road}"
  local defines=()
  [ -z "$road" ] || defines=(-DMKBIN_ROAD_${road^^})
  $compiler -std=$std "${flags[@]}" "${defines[@]}" -I "$work/$name" -o "$exe" "$name-main.$ext" \
    "$name-check.$ext" -x $language "$name/$name.array.c" 2>"$exe.err" ||
    { cat "$exe.err"; fail "$compiler -std=$std ${road:-default road}: $name does not compile cleanly"; }
  [ -s "$exe.err" ] && { cat "$exe.err"; fail "$compiler -std=$std says something about $name"; }
  "$exe" >"$exe.out" || fail "$name built by $compiler -std=$std ${road:-} failed"
  cmp -s "$exe.out" "$name.bin" || fail "$compiler -std=$std ${road:-default road}: the bytes of $name differ"
  # One copy, however many sources include the header.
  [ "$(nm "$exe" | grep -c " $name\$")" -eq 1 ] || fail "$compiler -std=$std: not one copy of $name"
  builds=$((builds + 1))
}
# Which road a compiler takes, from its preprocessed definition.
road() { # COMPILER STD NAME [DEFINE]
  local text
  text=$($1 -std=$2 ${4:+-D$4} -E -I "$work/$3" "$work/$3/$3.array.c")
  if grep -q '\.incbin' <<<"$text"; then echo incbin
  elif grep -q 'unsigned char mib\[\] = {' <<<"$text"; then echo items
  else echo embed; fi
}

case $case in
standards)
  # A MiB of items takes seconds to compile: those builds run side by side.
  pids=()
  for cc in "${compilers[@]}"; do
    build $cc c99 mib c items &
    pids+=($!)
    build $cc c++17 mib cpp items &
    pids+=($!)
  done
  for cc in "${compilers[@]}"; do
    build $cc c99 mib c
    for road in "" items; do
      for std in c89 c99 c11 c17; do build $cc $std all c $road; build $cc $std none c $road; done
      for std in c++98 c++11 c++17 c++20; do build $cc $std all cpp $road; build $cc $std none cpp $road; done
    done
  done
  for pid in "${pids[@]}"; do wait $pid || fail "a build of the MiB of items failed"; done
  builds=$((builds + ${#pids[@]}))

  echo "header: $builds builds, C and C++, of ${compilers[*]}: clean, same bytes, one copy, read-only"
  ;;
roads)
  [ "$(road gcc c17 mib)" = incbin ] || fail "gcc -std=c17 does not take .incbin"
  [ "$(road clang c89 mib)" = incbin ] || fail "clang -std=c89 does not take .incbin"
  [ "$(road gcc c17 mib MKBIN_ROAD_ITEMS)" = items ] || fail "the road of items can't be chosen"
  if command -v clang-19 >/dev/null; then
    for name in all mib none; do build clang-19 c23 $name c; build clang-19 c23 $name c incbin; done
    [ "$(road clang-19 c23 mib)" = embed ] || fail "clang-19 -std=c23 does not take #embed"
    clang-19 -std=c23 -M -I "$work/mib" mib/mib.array.c | grep -q "$work/mib.bin" ||
      fail "clang-19's dependencies leave out the #embed'd file"
    [ "$(road clang-19 c17 mib)" = incbin ] || fail "clang-19 -std=c17 does not take .incbin"
    echo "header: clang-19 -std=c23 takes #embed, gcc and clang otherwise .incbin"
  fi
  ;;
placement)
  # Read-only memory, alignment and section, in the symbol table, on the
  # roads of .incbin and of items.
  section_of() { # OBJECT SYMBOL
    objdump -t "$1" | awk -v s="$2" '$NF == s { for (i = 1; i <= NF; i++) if ($i ~ /^\./) { print $i; exit } }'
  }
  for road in "" ITEMS; do
    gcc -std=c99 "${flags[@]}" ${road:+-DMKBIN_ROAD_$road} -O2 -c -o all.o all/all.array.c
    [ "$(section_of all.o all)" = .rodata ] || fail "${road:-incbin}: the array is in $(section_of all.o all), not .rodata"
    gcc -std=c99 "${flags[@]}" ${road:+-DMKBIN_ROAD_$road} -O2 -c -o placed.o placed/placed.array.c
    [ "$(section_of placed.o placed)" = .mkbin_data ] || fail "${road:-incbin}: SECTION did not place the array"
    cat >align.c <<'EOF'
#include "placed.h"
int main(void) { return (unsigned long)placed % 64 == 0 ? 0 : 1; }
EOF
    gcc -std=c99 "${flags[@]}" -I placed -o align align.c placed.o && ./align ||
      fail "${road:-incbin}: ALIGN 64 did not align the array"
  done
  build gcc c99 placed c
  build clang c11 placed c items
  ;;
text)
  # A text: one zero behind the bytes, not counted, and the text as const
  # char, under AddressSanitizer where clang has it.
  cat >text-strlen.c <<'EOF'
#include <string.h>
#include "text.h"
int main(void) { return strlen(text_text) == text_size && text[text_size] == 0 ? 0 : 1; }
EOF
  gcc -std=c89 "${flags[@]}" -I text -o text-strlen text-strlen.c text/text.array.c && ./text-strlen ||
    fail "NULL_TERMINATED: no zero behind the text"
  if clang -fsanitize=address -o /dev/null -x c - <<<'int main(void){return 0;}' 2>/dev/null; then
    clang -std=c11 "${flags[@]}" -fsanitize=address -I text -o text-asan text-strlen.c text/text.array.c &&
      ./text-asan || fail "NULL_TERMINATED: strlen fails under AddressSanitizer"
  fi
  build gcc c11 text c
  build clang c++17 text cpp
  gcc -std=c99 "${flags[@]}" -DMKBIN_ROAD_ITEMS -c -o /dev/null text/text.array.c 2>"$work/err" &&
    fail "NULL_TERMINATED compiled on the road of items, which has no zero"
  grep -q 'NULL_TERMINATED needs' "$work/err" || { cat "$work/err"; fail "no word on NULL_TERMINATED"; }
  ;;
huge)
  # A size that no C int holds: C stops with a message, C++ takes it.
  cat >huge.cmake <<EOF
include("$source/cmake/consumer/mkbin_header.cmake")
mkbin_write_declaration("$work/huge.h" huge 3000000000 "" MKBIN_H_huge huge.bin)
EOF
  cmake -P huge.cmake
  printf '#include "huge.h"\nint main(void) { return huge[0]; }\n' >huge.c
  gcc -std=c99 -c -o /dev/null huge.c 2>"$work/err" && fail "a size beyond an int compiled as C"
  grep -q 'more than an int holds' "$work/err" || { cat "$work/err"; fail "no word on the size beyond an int"; }
  cp huge.c huge.cpp
  g++ -std=c++11 "${flags[@]}" -c -o /dev/null huge.cpp || fail "a size beyond an int does not compile as C++"
  ;;
views)
  # C++: the bytes as a view, in one call.
  cat >views.cpp <<'EOF'
#include "all.h"
#include <string_view>
#if __cplusplus >= 202002L
#include <span>
static_assert(decltype(all_span())::extent == 256);
#endif
int main()
{
    std::string_view text = all_view();
    if (text.size() != all_size || text[65] != 'A')
        return 1;
#if __cplusplus >= 202002L
    if (all_span().size() != 256 || all_span()[255] != 255)
        return 2;
#endif
    return 0;
}
EOF
  for std in c++17 c++20; do
    for cxx in g++ clang++; do
      $cxx -std=$std "${flags[@]}" -I all -o views views.cpp -x c++ all/all.array.c && ./views ||
        fail "$cxx -std=$std: the views of all are wrong"
    done
  done
  ;;
other_hosts)
  # Cross compilers of other hosts: the road of .incbin puts the file's
  # bytes, and nothing else, in their read-only data.
  for cc in i686-linux-gnu-gcc s390x-linux-gnu-gcc aarch64-linux-gnu-gcc x86_64-w64-mingw32-gcc; do
    command -v $cc >/dev/null || continue
    target=${cc%-gcc}
    $cc -std=c99 "${flags[@]}" -O2 -c -o "cross-$target.o" all/all.array.c || fail "$cc does not compile all"
    data=.rodata
    [ "$target" = x86_64-w64-mingw32 ] && data=.rdata
    $target-objcopy -O binary -j $data "cross-$target.o" "cross-$target.bin"
    cmp -s "cross-$target.bin" all.bin || fail "$cc: the read-only data is not the file's bytes"
    $target-nm "cross-$target.o" | grep -q ' R all$' || fail "$cc: all is no read-only symbol"
    echo "header: $cc takes .incbin, the bytes in $data"
  done
  ;;
small_targets)
  # Small targets, where their compilers are installed: a unit that takes
  # the array's address twice, with no C library needed.
  address_unit() { # NAME
    printf '#include "%s.h"\nconst unsigned char *address_of_%s(void) { return %s; }\n' $1 $1 $1 >$1-address.c
    printf '#include "%s.h"\nconst unsigned char *other_%s(void) { return %s + 1; }\n' $1 $1 $1 >$1-other.c
  }
  address_unit all
  address_unit flash
  if command -v avr-gcc >/dev/null; then
    array flash all.bin "" .progmem.data
    for file in flash-address.c flash-other.c flash/flash.array.c; do
      avr-gcc -mmcu=atmega328p -std=c99 "${flags[@]}" -Os -c -I flash -o "$file.o" "$file" ||
        fail "avr-gcc does not compile $file"
    done
    avr-objdump -t flash/flash.array.c.o | grep -q '\.progmem\.data.* flash$' || fail "avr-gcc: not in .progmem.data"
    avr-ld -r -o flash.elf flash-address.c.o flash-other.c.o flash/flash.array.c.o
    [ "$(avr-nm flash.elf | grep -c ' flash$')" -eq 1 ] || fail "avr-gcc: not one copy of flash"
    echo "header: avr-gcc puts one copy in flash (.progmem.data)"
  fi
  if command -v arm-none-eabi-gcc >/dev/null; then
    for file in all-address.c all-other.c all/all.array.c; do
      arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -std=c99 "${flags[@]}" -Os -c -I all -o "$file.arm.o" "$file" ||
        fail "arm-none-eabi-gcc does not compile $file"
    done
    arm-none-eabi-objdump -t all/all.array.c.arm.o | grep -q '\.rodata.* all$' || fail "arm-none-eabi-gcc: not in .rodata"
    arm-none-eabi-ld -r -o arm.o all-address.c.arm.o all-other.c.arm.o all/all.array.c.arm.o
    [ "$(arm-none-eabi-nm arm.o | grep -c ' all$')" -eq 1 ] || fail "arm-none-eabi-gcc: not one copy of all"
    echo "header: arm-none-eabi-gcc puts one copy in .rodata (flash)"
  fi
  if command -v sdcc >/dev/null; then
    (cd all && sdcc -mmcs51 --std-c99 -c -I . ../all-address.c >/dev/null && sdcc -mmcs51 --std-c99 -c all.array.c >/dev/null) ||
      fail "sdcc does not compile the header and its source"
    grep -A3 '\.area CONST' all/all.array.asm | grep -q '_all:' || fail "sdcc: not in code space (CONST)"
    ! grep -q '^_all:' all/all-address.asm || fail "sdcc: the header defines the array"
    echo "header: sdcc puts it in code space (CONST), on the road of items"
  fi
  ;;
*) fail "no case $case" ;;
esac
