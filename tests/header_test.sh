#!/usr/bin/env bash
# The header and the defining source that mkhdr writes, with the shipped
# headers they include (include/mkbin): a file of all 256 byte values, a
# seeded MiB, an empty file and a text, compiled as C and C++ in every
# standard by gcc and clang (and clang-19, which has #embed in C23 and
# C++26) with -Wall -Wextra -pedantic -Werror, by programs of two
# translation units that include the header and one defining source. On
# every road (.incbin, #embed, items) the bytes read back equal the file,
# the program holds one copy, NAME_size is a constant expression that
# rewrites no other name, the array lies in read-only memory, ALIGN and
# SECTION place it, NULL_TERMINATED puts a zero behind it, and C++ gets
# views. The cross compilers for small targets (avr-gcc, arm-none-eabi-gcc,
# sdcc) and Mach-O targets (clang-19) compile it where they are installed.
#   header_test.sh CASE MKBIN MKARR MKHDR SOURCE_DIR
# CASE is one of: standards (every compiler and standard, on every road),
# roads (which road each compiler takes), placement (read-only, ALIGN,
# SECTION), text (NULL_TERMINATED), huge (a size beyond a C int), views
# (C++), other_hosts (the cross compilers of other hosts), small_targets
# (avr, arm, 8051), mach_o (macOS objects), visibility (a shared library
# that hides what it does not mark), library_names (an array named as a C
# library function), odd_names (files whose names a comment, a string or a
# path must carry harmlessly), caches (new bytes of one size are new
# preprocessed text, and ccache serves no stale object).
set -euo pipefail
case=$1 mkbin=$2 mkarr=$3 mkhdr=$4 source=$5
. "$(dirname "$0")/shell_support.sh"
cd "$work"

# array NAME FILE [ALIGN] [SECTION] [NULL_TERMINATED] [PRIVATE]: the array
# text in folder NAME (mkarr named it NAME), then the header
# NAME/mkbin/NAME.h and the defining source NAME/NAME.array.c.
array() {
  mkdir -p "$1"
  (cd "$1" && "$mkarr" "$work/$2" "$1.ARR")
  local options=(--items "$1/$1.ARR")
  [ -z "${3:-}" ] || options+=(--align "$3")
  [ -z "${4:-}" ] || options+=(--section "$4")
  [ -z "${5:-}" ] || options+=(--null-terminated)
  [ -z "${6:-}" ] || options+=(--private)
  "$mkhdr" "${options[@]}" "$1" "$2" "$1/mkbin/$1.h" "$1/$1.array.c"
}
# The include path of array NAME.
includes() { echo "-I $work/$1 -I $source/include"; }

seeded_bytes mib.bin 1048576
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
[ "$(wc -c <mib/mkbin/mib.h)" -lt 400 ] || fail "the header holds more than a few lines"
[ "$(wc -c <mib/mib.array.c)" -lt 600 ] || fail "the defining source holds more than a few lines"
head -n 1 mib/mkbin/mib.h | holds -F "/* Made by mkhdr from mib.bin; do not edit. */" ||
  fail "the header does not say who made it from what"

# A program of two translation units that both include NAME.h: one writes
# the bytes to standard output, the other checks NAME_size as a constant
# and that it rewrites no other name.
program() { # NAME SIZE EXT
  local name=$1 size=$2 ext=$3
  cat >"$name-main.$ext" <<EOF
#include <stdio.h>
#include "mkbin/$name.h"
int check_$name(int);
int main(void)
{
  if (check_$name(1) != 1)
      return 2;
  return fwrite($name, 1, ${name}_size, stdout) == ${name}_size ? 0 : 1;
}
EOF
  cat >"$name-check.$ext" <<EOF
#include "mkbin/$name.h"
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
# build COMPILER STD NAME EXT [ROAD]: compiles, links, runs, compares; the
# defining source as C, or as C++ for a C++ build whose project has no C.
build() {
  local cc=$1 std=$2 name=$3 ext=$4 road=${5:-} cxx
  cxx=${cc/gcc/g++}
  cxx=${cxx/clang/clang++}
  local compiler=$cc language=c
  if [ $ext = cpp ]; then compiler=$cxx language=c++; fi
  command -v $compiler >/dev/null || return 0
  local exe="$work/$name-$cc-$std${road:+-$road}"
  local defines=()
  [ -z "$road" ] || defines=(-DMKBIN_ROAD_${road^^})
  $compiler -std=$std "${flags[@]}" "${defines[@]}" $(includes $name) -o "$exe" "$name-main.$ext" \
    "$name-check.$ext" -x $language "$name/$name.array.c" 2>"$exe.err" ||
    { cat "$exe.err"; fail "$compiler -std=$std ${road:-default road}: $name does not compile cleanly"; }
  [ -s "$exe.err" ] && { cat "$exe.err"; fail "$compiler -std=$std says something about $name"; }
  "$exe" >"$exe.out" || fail "$name built by $compiler -std=$std ${road:-} failed"
  cmp -s "$exe.out" "$name.bin" || fail "$compiler -std=$std ${road:-default road}: the bytes of $name differ"
  # One copy, however many sources include the header.
  [ "$(nm "$exe" | grep -c " mkbin_$name\$")" -eq 1 ] || fail "$compiler -std=$std: not one copy of $name"
  echo >>"$work/builds"
}
# beside COMMAND...: runs a build beside the others, as many at a time as
# there are cores; finish waits for them all and fails if one did.
beside_max=$(nproc 2>/dev/null || echo 2)
beside() {
  while [ "$(jobs -rp | wc -l)" -ge "$beside_max" ]; do wait -n || true; done
  { ("$@") || echo "$*" >>"$work/failed-builds"; } &
}
finish() {
  wait
  [ ! -s "$work/failed-builds" ] || fail "builds failed: $(tr '\n' ';' <"$work/failed-builds")"
}
# The standards a compiler knows, of those the header is checked in.
standards_of() { # COMPILER LANGUAGE STANDARD...
  local cc=$1 language=$2 std
  shift 2
  for std in "$@"; do
    $cc -std=$std -x $language -E -o /dev/null /dev/null 2>/dev/null && echo $std
  done
}
# Which road a compiler takes, from its preprocessed definition.
road() { # COMPILER STD NAME [DEFINE] [LANGUAGE]
  local text
  text=$($1 -std=$2 ${4:+-D$4} -x ${5:-c} -E $(includes $3) "$work/$3/$3.array.c")
  if holds '\.incbin' <<<"$text"; then echo incbin
  elif holds 'unsigned char mib\[\] = {' <<<"$text"; then echo items
  else echo embed; fi
}

case $case in
standards)
  # A MiB of items takes seconds to compile: every build runs beside the
  # others.
  for cc in "${compilers[@]}"; do
    cxx=${cc/gcc/g++}
    cxx=${cxx/clang/clang++}
    beside build $cc c99 mib c items
    beside build $cc c++17 mib cpp items
    beside build $cc c99 mib c
    for road in "" embed items; do
      for std in $(standards_of $cc c c89 c99 c11 c17 c23); do
        beside build $cc $std all c $road
        beside build $cc $std none c $road
      done
      for std in $(standards_of $cxx c++ c++98 c++11 c++17 c++20 c++26); do
        beside build $cc $std all cpp $road
        beside build $cc $std none cpp $road
      done
    done
  done
  finish
  echo "header: $(wc -l <"$work/builds") builds, C and C++, of ${compilers[*]}: clean, same bytes, one copy, read-only"
  ;;
roads)
  # The fastest road first: .incbin wherever the assembler has it, C23's
  # #embed by hand or where it hasn't, the items last.
  [ "$(road gcc c17 mib)" = incbin ] || fail "gcc -std=c17 does not take .incbin"
  [ "$(road clang c89 mib)" = incbin ] || fail "clang -std=c89 does not take .incbin"
  [ "$(road gcc c17 mib MKBIN_ROAD_ITEMS)" = items ] || fail "the road of items can't be chosen"
  [ "$(road gcc c17 mib MKBIN_ROAD_EMBED)" = items ] || fail "gcc 12, without #embed, does not fall back to the items"
  if command -v clang-19 >/dev/null; then
    for name in all mib none; do build clang-19 c23 $name c; build clang-19 c23 $name c embed; done
    [ "$(road clang-19 c23 mib)" = incbin ] || fail "clang-19 -std=c23 does not take .incbin first"
    [ "$(road clang-19 c23 mib MKBIN_ROAD_EMBED)" = embed ] || fail "clang-19 -std=c23 does not take #embed when asked"
    clang-19 -std=c23 -DMKBIN_ROAD_EMBED -M $(includes mib) mib/mib.array.c | holds "$work/mib.bin" ||
      fail "clang-19's dependencies leave out the #embed'd file"
    # C++26's #embed is an extension to clang-19, which -pedantic reports.
    [ "$(road clang++-19 c++26 mib MKBIN_ROAD_EMBED c++)" = items ] ||
      fail "clang++-19 -std=c++26 takes #embed"
    build clang-19 c++26 all cpp
    build clang-19 c++26 all cpp embed
    echo "header: .incbin first on gcc and clang, #embed on clang-19 -std=c23 when asked"
  fi
  ;;
placement)
  # Read-only memory, alignment and section, in the symbol table, on the
  # roads of .incbin and of items.
  section_of() { # OBJECT SYMBOL
    objdump -t "$1" | awk -v s="$2" '$NF == s { for (i = 1; i <= NF; i++) if ($i ~ /^\./) { print $i; exit } }'
  }
  for road in "" ITEMS; do
    gcc -std=c99 "${flags[@]}" ${road:+-DMKBIN_ROAD_$road} -O2 $(includes all) -c -o all.o all/all.array.c
    [ "$(section_of all.o mkbin_all)" = .rodata ] || fail "${road:-incbin}: the array is in $(section_of all.o mkbin_all), not .rodata"
    gcc -std=c99 "${flags[@]}" ${road:+-DMKBIN_ROAD_$road} -O2 $(includes placed) -c -o placed.o placed/placed.array.c
    [ "$(section_of placed.o mkbin_placed)" = .mkbin_data ] || fail "${road:-incbin}: SECTION did not place the array"
    cat >align.c <<'EOF'
#include "mkbin/placed.h"
int main(void) { return (unsigned long)placed % 64 == 0 ? 0 : 1; }
EOF
    gcc -std=c99 "${flags[@]}" $(includes placed) -o align align.c placed.o && ./align ||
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
#include "mkbin/text.h"
int main(void) { return strlen(text_text) == text_size && text[text_size] == 0 ? 0 : 1; }
EOF
  gcc -std=c89 "${flags[@]}" $(includes text) -o text-strlen text-strlen.c text/text.array.c && ./text-strlen ||
    fail "NULL_TERMINATED: no zero behind the text"
  if clang -fsanitize=address -o /dev/null -x c - <<<'int main(void){return 0;}' 2>/dev/null; then
    clang -std=c11 "${flags[@]}" -fsanitize=address $(includes text) -o text-asan text-strlen.c text/text.array.c &&
      ./text-asan || fail "NULL_TERMINATED: strlen fails under AddressSanitizer"
  fi
  build gcc c11 text c
  build clang c++17 text cpp
  gcc -std=c99 "${flags[@]}" -DMKBIN_ROAD_ITEMS $(includes text) -c -o /dev/null text/text.array.c 2>"$work/err" &&
    fail "NULL_TERMINATED compiled on the road of items, which has no zero"
  holds 'NULL_TERMINATED needs' "$work/err" || { cat "$work/err"; fail "no word on NULL_TERMINATED"; }
  ;;
huge)
  # A size that no C int holds, in a header of the kind mkhdr writes: C
  # stops with a message, C++ takes it.
  mkdir -p huge/mkbin
  printf '#define MKBIN_NAME huge\n#define MKBIN_SIZE 3000000000\n#include "mkbin/declare-array.h"\n' >huge/mkbin/huge.h
  printf '#include "mkbin/huge.h"\nint main(void) { return huge[0]; }\n' >huge.c
  gcc -std=c99 $(includes huge) -c -o /dev/null huge.c 2>"$work/err" && fail "a size beyond an int compiled as C"
  holds 'more than an int holds' "$work/err" || { cat "$work/err"; fail "no word on the size beyond an int"; }
  cp huge.c huge.cpp
  g++ -std=c++11 "${flags[@]}" $(includes huge) -c -o /dev/null huge.cpp || fail "a size beyond an int does not compile as C++"
  ;;
views)
  # C++: the bytes as a view, in one call.
  cat >views.cpp <<'EOF'
#include "mkbin/all.h"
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
      $cxx -std=$std "${flags[@]}" $(includes all) -o views views.cpp -x c++ all/all.array.c && ./views ||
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
    $cc -std=c99 "${flags[@]}" -O2 $(includes all) -c -o "cross-$target.o" all/all.array.c || fail "$cc does not compile all"
    data=.rodata
    [ "$target" = x86_64-w64-mingw32 ] && data=.rdata
    $target-objcopy -O binary -j $data "cross-$target.o" "cross-$target.bin"
    cmp -s "cross-$target.bin" all.bin || fail "$cc: the read-only data is not the file's bytes"
    $target-nm "cross-$target.o" | holds ' R _\?mkbin_all$' || fail "$cc: all is no read-only symbol"
    echo "header: $cc takes .incbin, the bytes in $data"
  done
  ;;
small_targets)
  # Small targets, where their compilers are installed: a unit that takes
  # the array's address twice, with no C library needed.
  address_unit() { # NAME
    printf '#include "mkbin/%s.h"\nconst unsigned char *address_of_%s(void) { return %s; }\n' $1 $1 $1 >$1-address.c
    printf '#include "mkbin/%s.h"\nconst unsigned char *other_%s(void) { return %s + 1; }\n' $1 $1 $1 >$1-other.c
  }
  address_unit all
  address_unit flash
  if command -v avr-gcc >/dev/null; then
    array flash all.bin "" .progmem.data
    for file in flash-address.c flash-other.c flash/flash.array.c; do
      avr-gcc -mmcu=atmega328p -std=c99 "${flags[@]}" -Os -c $(includes flash) -o "$file.o" "$file" ||
        fail "avr-gcc does not compile $file"
    done
    avr-objdump -t flash/flash.array.c.o | holds '\.progmem\.data.* mkbin_flash$' || fail "avr-gcc: not in .progmem.data"
    avr-ld -r -o flash.elf flash-address.c.o flash-other.c.o flash/flash.array.c.o
    [ "$(avr-nm flash.elf | grep -c ' mkbin_flash$')" -eq 1 ] || fail "avr-gcc: not one copy of flash"
    echo "header: avr-gcc puts one copy in flash (.progmem.data)"
  fi
  if command -v arm-none-eabi-gcc >/dev/null; then
    for file in all-address.c all-other.c all/all.array.c; do
      arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -std=c99 "${flags[@]}" -Os -c $(includes all) -o "$file.arm.o" "$file" ||
        fail "arm-none-eabi-gcc does not compile $file"
    done
    arm-none-eabi-objdump -t all/all.array.c.arm.o | holds '\.rodata.* mkbin_all$' || fail "arm-none-eabi-gcc: not in .rodata"
    arm-none-eabi-ld -r -o arm.o all-address.c.arm.o all-other.c.arm.o all/all.array.c.arm.o
    [ "$(arm-none-eabi-nm arm.o | grep -c ' mkbin_all$')" -eq 1 ] || fail "arm-none-eabi-gcc: not one copy of all"
    echo "header: arm-none-eabi-gcc puts one copy in .rodata (flash)"
    # An index of two arrays: its entries in .rodata too, pointing at them.
    printf 'text shaders/simple.frag\nall all.bin\n' >idx.list
    "$mkhdr" --index idx idx.list idx/mkbin/idx.h idx/idx.index.c
    printf '#include "mkbin/idx.h"\nsize_t size_of(const char *name) { const struct mkbin_entry *e = idx_find(name); return e ? e->size : 0; }\n' \
      >idx-find.c
    for file in idx/idx.index.c idx-find.c text/text.array.c; do
      arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -std=c99 "${flags[@]}" -Os -c -I idx $(includes all) -I text \
        -o "$file.arm.o" "$file" || fail "arm-none-eabi-gcc does not compile $file"
    done
    arm-none-eabi-objdump -t idx/idx.index.c.arm.o | holds '\.rodata.* mkbin_idx_entries$' ||
      fail "arm-none-eabi-gcc: the index's entries are not in .rodata"
    arm-none-eabi-objdump -r idx/idx.index.c.arm.o >idx.relocations
    holds 'mkbin_all$' idx.relocations && holds 'mkbin_text$' idx.relocations ||
      fail "arm-none-eabi-gcc: the index does not point at its arrays"
    arm-none-eabi-ld -r -o idx.o idx/idx.index.c.arm.o idx-find.c.arm.o text/text.array.c.arm.o all/all.array.c.arm.o
    [ "$(arm-none-eabi-nm idx.o | grep -c ' mkbin_idx_entries$')" -eq 1 ] || fail "arm-none-eabi-gcc: not one index"
    echo "header: arm-none-eabi-gcc puts an index's entries in .rodata, pointing at its arrays"
  fi
  if command -v sdcc >/dev/null; then
    (cd all && sdcc -mmcs51 --std-c99 -c -I . -I "$source/include" ../all-address.c >/dev/null &&
      sdcc -mmcs51 --std-c99 -c -I "$source/include" all.array.c >/dev/null) ||
      fail "sdcc does not compile the header and its source"
    grep -A3 '\.area CONST' all/all.array.asm | holds '_all:' || fail "sdcc: not in code space (CONST)"
    ! holds '^_all:' all/all-address.asm || fail "sdcc: the header defines the array"
    echo "header: sdcc puts it in code space (CONST), on the road of items"
  fi
  ;;
mach_o)
  # macOS objects, made by clang-19 for both processors: the symbol's bytes
  # are the file's, aligned, in a read-only section of __TEXT.
  command -v clang-19 >/dev/null && command -v llvm-objcopy-19 >/dev/null || skip "no clang-19 and llvm-19 tools"
  for target in arm64-apple-macos11 x86_64-apple-macos11; do
    for name in all placed; do
      clang-19 --target=$target -std=c11 "${flags[@]}" -O2 $(includes $name) -c -o "$name-$target.o" $name/$name.array.c ||
        fail "$target: $name does not compile"
    done
    llvm-nm-19 "all-$target.o" | holds ' S _mkbin_all$' || fail "$target: no symbol _mkbin_all"
    llvm-objcopy-19 --dump-section "__TEXT,__const=mach-$target.bin" "all-$target.o"
    cmp -s "mach-$target.bin" all.bin || fail "$target: __TEXT,__const is not the file's bytes"
    llvm-readobj-19 --sections "placed-$target.o" >"sections-$target.txt"
    grep -A12 'Name: .mkbin_data' "sections-$target.txt" | holds 'Segment: __TEXT' ||
      fail "$target: SECTION is not in __TEXT"
    grep -A12 'Name: .mkbin_data' "sections-$target.txt" | holds 'Alignment: 6$' ||
      fail "$target: ALIGN 64 did not align the array"
    echo "header: $target takes .incbin, the bytes in __TEXT"
  done
  ;;
visibility)
  # A shared library that hides what it does not mark: its PUBLIC array is
  # exported on every road, its PRIVATE one on none.
  array hidden all.bin "" "" "" ON
  printf 'int lib_answer(void) { return 42; }\n' >lib.c
  for cc in "${compilers[@]}"; do
    for road in "" embed items; do
      std=c11
      [ "$cc" != clang-19 ] || std=c23
      $cc -std=$std "${flags[@]}" -fPIC -shared -fvisibility=hidden ${road:+-DMKBIN_ROAD_${road^^}} \
        $(includes all) -I hidden -o lib.so lib.c all/all.array.c hidden/hidden.array.c || fail "$cc: no library"
      nm -D --defined-only lib.so >exports.txt
      holds ' mkbin_all$' exports.txt || fail "$cc ${road:-incbin}: the PUBLIC array is not exported"
      ! holds 'mkbin_hidden' exports.txt || fail "$cc ${road:-incbin}: the PRIVATE array is exported"
    done
  done
  ;;
library_names)
  # An array named as a C library function takes no function's place at
  # the link: time() from another source still tells the time.
  array time text.bin
  printf '#include "mkbin/time.h"\nint first(void) { return time[0]; }\n' >use-array.c
  printf '#include <time.h>\nint first(void);\nint main(void) { return time(0) > 1000000000 && first() == 118 ? 0 : 1; }\n' >use-time.c
  for cc in "${compilers[@]}"; do
    for road in "" items; do
      $cc -std=c99 "${flags[@]}" ${road:+-DMKBIN_ROAD_${road^^}} $(includes time) -o uses-time use-array.c use-time.c \
        time/time.array.c || fail "$cc: an array named time does not build"
      ./uses-time || fail "$cc ${road:-incbin}: the array named time took the place of time()"
    done
  done
  ;;
caches)
  # A cache keyed on the preprocessed source (ccache's preprocessor mode,
  # sccache) must see new bytes of the same size: the digest of the bytes
  # stands in the text the compiler reads, for an array and an index.
  mkdir -p d
  printf '#include <stdio.h>\n#include "mkbin/one.h"\n#include "mkbin/many.h"\nint main(void) { return fwrite(one, 1, one_size, stdout) != one_size || fwrite(many_entries[0].bytes, 1, many_entries[0].size, stdout) != many_entries[0].size; }\n' >main.c
  preprocessed() { # COMPILER: the preprocessed sources
    "$mkhdr" one d/payload inc/mkbin/one.h one.c
    "$mkhdr" --folder many d inc/mkbin/many.h many.c
    $1 -E -I inc -I "$source/include" one.c many.c
  }
  for cc in "${compilers[@]}"; do
    printf 'PAYLOAD-ONE' >d/payload
    first=$(preprocessed $cc | cksum)
    printf 'PAYLOAD-TWO' >d/payload
    [ "$(preprocessed $cc | cksum)" != "$first" ] || fail "$cc: new bytes of one size give the same preprocessed text"
  done
  if command -v ccache >/dev/null; then
    export CCACHE_DIR=$work/ccache CCACHE_SLOPPINESS=incbin
    for mode in direct preprocessor; do
      [ $mode = direct ] && export CCACHE_DIRECT=1 || export CCACHE_NODIRECT=1
      for payload in PAYLOAD-ONE PAYLOAD-TWO PAYLOAD-ONE; do
        printf '%s' $payload >d/payload
        "$mkhdr" one d/payload inc/mkbin/one.h one.c
        "$mkhdr" --folder many d inc/mkbin/many.h many.c
        for source_file in one.c many.c main.c; do
          ccache gcc -I inc -I "$source/include" -c -o "${source_file%.c}.o" $source_file
        done
        gcc -o cached one.o many.o main.o
        [ "$(./cached)" = "$payload$payload" ] || fail "ccache in its $mode mode served another file's object"
      done
    done
  fi
  echo "header: new bytes of one size are new preprocessed text${CCACHE_DIR:+, and new objects from ccache}"
  ;;
odd_names)
  # A name that holds "/*", bytes that are not UTF-8, a mark that turns
  # text around, and each of the nine trigraphs: in the first line, in an
  # entry's comment and in the paths of every road, none is a diagnostic.
  mkdir -p odd "tri/e??"
  printf ab >'odd/*x'
  printf cd >"odd/$(printf '\377')"
  printf ef >"odd/$(printf '\300\200')"
  printf gh >"odd/$(printf '\342\200\256')rtl"
  printf k >odd/one
  printf lmn >odd/three
  "$mkhdr" --folder odd odd inc/mkbin/odd.h odd.c
  # The program finds a file by its name and none by a null pointer, and
  # finds each array of the folder, of whatever size, aligned as the
  # compiler may assume.
  cat >odd-main.c <<'EOF'
#include "mkbin/odd.h"
int main(void)
{
    size_t i;
    if (odd_find("odd/*x") == 0 || odd_find(0) != 0 || odd_find("") != 0)
        return 1;
#ifndef ALIGNED_BY_THE_COMPILER
    for (i = 0; i < odd_count; i++)
        if ((size_t)odd_entries[i].bytes % __BIGGEST_ALIGNMENT__ != 0)
            return 2;
#else
    (void)i;
#endif
    return 0;
}
EOF
  tri_sources=()
  number=0
  for trigraph in '??=' '??(' '??/' '??)' "??'" '??<' '??!' '??>' '??-'; do
    number=$((number + 1))
    printf ij >"tri/e${trigraph}f"
    "$mkhdr" --write-items tri$number.ARR --from "tri/e${trigraph}f" tri$number "tri/e${trigraph}f" \
      inc/mkbin/tri$number.h tri$number.c
    printf '#include "mkbin/tri%s.h"\nint first_%s(void) { return tri%s[0]; }\n' $number $number $number >use$number.c
    tri_sources+=(tri$number.c use$number.c)
  done
  printf 'int main(void) { return 0; }\n' >tri-main.c
  # compile_odd COMPILER STD LANGUAGE ROAD SOURCE...: builds and runs.
  compile_odd() {
    local compiler=$1 std=$2 language=$3 road=$4
    shift 4
    $compiler -std=$std -x $language "${flags[@]}" "${known[@]}" ${road:+-DMKBIN_ROAD_$road} -I inc \
      -I "$source/include" -o odd-prog "$@" 2>odd.err ||
      { head -c 4000 odd.err; fail "$compiler -std=$std ${road:-default road}: $* do not compile"; }
    [ ! -s odd.err ] || { head -c 4000 odd.err; fail "$compiler -std=$std ${road:-default road} says something of $*"; }
    ./odd-prog || fail "$compiler -std=$std ${road:-default road}: $* do not run"
  }
  for cc in "${compilers[@]}"; do
    cxx=${cc/gcc/g++}
    cxx=${cxx/clang/clang++}
    known=()
    for flag in -Wtrigraphs -Wbidi-chars=any -Winvalid-utf8 -Winvalid-source-encoding; do
      $cc -Werror $flag -x c -c -o /dev/null /dev/null 2>/dev/null && known+=($flag)
    done
    for std_language in c89:c gnu99:c c17:c c2x:c c++98:c++ gnu++11:c++ c++17:c++; do
      std=${std_language%:*} language=${std_language#*:} compiler=$cc
      [ $language = c ] || compiler=$cxx
      [ -n "$(standards_of $compiler $language $std)" ] || continue
      compile_odd $compiler $std $language "" odd.c odd-main.c
      for road in "" ITEMS EMBED; do compile_odd $compiler $std $language "$road" "${tri_sources[@]}" tri-main.c; done
    done
  done
  # The #embed road, where the compiler has it, names the files themselves,
  # but for a mark that turns the text, which no string may hold.
  if command -v clang-19 >/dev/null; then
    rm "odd/$(printf '\342\200\256')rtl"
    "$mkhdr" --folder odd odd inc/mkbin/odd.h odd.c
    # The arrays #embed defines are aligned as the compiler itself chose.
    known=(-Winvalid-utf8 -Winvalid-source-encoding -DALIGNED_BY_THE_COMPILER)
    compile_odd clang-19 c23 c EMBED odd.c odd-main.c
    [ "$(road clang-19 c23 odd MKBIN_ROAD_EMBED)" = embed ] || fail "clang-19 -std=c23 does not #embed the odd names"
  fi
  echo "header: names with /*, bytes that are not UTF-8, marks that turn text, trigraphs: clean"
  ;;
*) fail "no case $case" ;;
esac
