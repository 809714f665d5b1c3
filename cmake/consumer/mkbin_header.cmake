# Writes the two files through which C and C++ use an embedded file: a
# header that declares the array and its size, and the one source that
# defines it. Included by the CMake functions and their build step; run on
# its own by the make rules:
#   cmake -DNAME=<name> -DBYTES=<file> -DARRAY_TEXT=<NAME.ARR> [-DALIGN=<n>]
#         [-DSECTION=<name>] [-DNULL_TERMINATED=ON] -P mkbin_header.cmake
# which writes NAME.h and NAME.array.c beside NAME.ARR, whose array must be
# named NAME (mkarr run in that folder).
cmake_policy(VERSION 3.20)

# The names a header declares for the array `name`.
function(mkbin_array_identifiers name out)
  set(${out} "${name}" "${name}_size" "${name}_text" "${name}_view" "${name}_span" PARENT_SCOPE)
endfunction()

# Stops with a message unless `name` can name an array in C and C++:
# an identifier, no keyword, nothing the language reserves.
function(mkbin_check_array_name who name advice)
  set(mkbin_keywords
    alignas alignof and and_eq asm atomic_cancel atomic_commit atomic_noexcept auto
    bitand bitor bool break case catch char char8_t char16_t char32_t class compl
    concept const consteval constexpr constinit const_cast continue co_await
    co_return co_yield decltype default defined delete do double dynamic_cast else
    enum explicit export extern false float for friend goto if inline int long
    mutable namespace new noexcept not not_eq nullptr operator or or_eq private
    protected public reflexpr register reinterpret_cast requires restrict return
    short signed sizeof static static_assert static_cast struct switch
    synchronized template this thread_local throw true try typedef typeid typename
    typeof typeof_unqual union unsigned using virtual void volatile wchar_t while
    xor xor_eq)
  if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "${who}: '${name}' is not a C identifier; ${advice}")
  endif()
  if(name IN_LIST mkbin_keywords)
    message(FATAL_ERROR "${who}: '${name}' is a C or C++ keyword; ${advice}")
  endif()
  if(name MATCHES "^(_[A-Z]|__)" OR name MATCHES "__")
    message(FATAL_ERROR "${who}: '${name}' is reserved to the compiler (a name that starts "
      "with _ and a capital letter, or holds __); ${advice}")
  endif()
endfunction()

# `text` made safe inside a C comment on one line.
function(mkbin_comment_text text out)
  string(REGEX REPLACE "\\*/|[\r\n]" "?" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The header at `header`: declarations only, so that any number of C and
# C++ sources include it at no cost. `size` bytes, and one zero behind them
# when `nul` is set; `guard` is unique to the include line.
function(mkbin_write_declaration header name size nul guard source)
  mkbin_comment_text("${source}" source)
  set(bound ${size})
  if(nul)
    math(EXPR bound "${size} + 1")
  elseif(size EQUAL 0)
    set(bound 1)
  endif()
  set(text "/* Made by mkbin's build step from ${source}; do not edit. */
#ifndef ${guard}
#define ${guard}

#include <stddef.h>

#ifdef __cplusplus
#if __cplusplus >= 201103L
constexpr size_t ${name}_size = ${size};
#else
static const size_t ${name}_size = ${size};
#endif
extern \"C\" {
#else
")
  # 32767 is the least INT_MAX a C compiler may have.
  if(size GREATER 32767)
    string(APPEND text "#include <limits.h>
#if ${size} > INT_MAX
#error \"${name}: its ${size} bytes are more than an int holds, which ${name}_size is in C; use it from C++\"
#endif
")
  endif()
  string(APPEND text "enum { ${name}_size = ${size} };
#endif

extern const unsigned char ${name}[${bound}];
")
  if(nul)
    string(APPEND text "/* The same bytes as text, with the zero behind them. */
extern const char ${name}_text[${bound}];
")
  endif()
  string(APPEND text "
#ifdef __cplusplus
}
#if __cplusplus >= 201703L && defined(__has_include)
#if __has_include(<string_view>)
#include <string_view>
inline std::string_view ${name}_view()
{
    return std::string_view(reinterpret_cast<const char *>(${name}), ${name}_size);
}
#endif
#if __cplusplus >= 202002L && __has_include(<span>)
#include <span>
inline std::span<const unsigned char, ${name}_size> ${name}_span()
{
    return std::span<const unsigned char, ${name}_size>(${name}, ${name}_size);
}
#endif
#endif
#endif

#endif
")
  mkbin_write_if_different("${header}" "${text}")
endfunction()

# The one source that defines the array `name` from the file `bytes`,
# by the fastest road the compiler has: C23's #embed, else the
# assembler's .incbin (GCC and Clang on ELF and COFF), else the items of
# the array text `array_text` (which names its array `name`), included
# with its `static char` read as `const unsigned char`. `header` and
# `array_text` are the include lines' paths, from this source's folder.
# `hash` changes with the bytes, so that the object is made again then.
function(mkbin_write_definition file name size nul bytes header array_text align section
                                visibility hash source)
  mkbin_comment_text("${source}" source)
  set(bound ${size})
  if(nul)
    math(EXPR bound "${size} + 1")
  endif()
  set(attributes "")
  if(align)
    list(APPEND attributes "aligned(${align})")
  endif()
  if(section)
    list(APPEND attributes "section(\"${section}\")")
  endif()
  set(text "/* Made by mkbin's build step from ${source}; do not edit.
 * Bytes ${hash} */
#include \"${header}\"
")
  if(attributes)
    list(JOIN attributes ", " attributes)
    string(APPEND text "
#if defined(__GNUC__)
#define MKBIN_PLACE __attribute__((${attributes}))
#else
#error \"${name}: ALIGN and SECTION need a compiler with GCC's attributes\"
#endif
")
  else()
    string(APPEND text "\n#define MKBIN_PLACE\n")
  endif()
  if(size EQUAL 0 AND NOT nul)
    # No array may be empty in C or C++: one zero, which NAME_size leaves out.
    string(APPEND text "
MKBIN_PLACE const unsigned char ${name}[1] = {0};
")
    mkbin_write_if_different("${file}" "${text}")
    return()
  endif()

  # .incbin takes a string of the assembler inside a C string.
  string(REPLACE "\\" "\\\\" asm_path "${bytes}")
  string(REPLACE "\"" "\\\"" asm_path "${asm_path}")
  string(REPLACE "\\" "\\\\" asm_path "${asm_path}")
  string(REPLACE "\"" "\\\"" asm_path "${asm_path}")
  set(embed OFF)
  if(NOT nul AND NOT bytes MATCHES "[\"\\\\\r\n]")
    set(embed ON)
  endif()
  if(embed)
    string(APPEND text "
#if !defined(MKBIN_ROAD_ITEMS) && !defined(MKBIN_ROAD_INCBIN) && defined(__has_embed) && \\
    ((defined(__STDC_VERSION__) && __STDC_VERSION__ >= 202311L) || \\
     (defined(__cplusplus) && __cplusplus > 202302L))
#if __has_embed(\"${bytes}\") == __STDC_EMBED_FOUND__
#define MKBIN_ROAD_EMBED
#endif
#endif
")
  endif()
  string(APPEND text "
#if defined(MKBIN_ROAD_EMBED)
")
  if(visibility STREQUAL "PRIVATE")
    string(APPEND text "#if defined(__ELF__)
__attribute__((visibility(\"hidden\")))
#endif
")
  endif()
  string(APPEND text "MKBIN_PLACE const unsigned char ${name}[${bound}] = {
#embed \"${bytes}\"
};
#elif !defined(MKBIN_ROAD_ITEMS) && defined(__GNUC__) && \\
    (defined(__ELF__) || defined(_WIN32) || defined(__CYGWIN__))
#define MKBIN_STRING2(x) #x
#define MKBIN_STRING(x) MKBIN_STRING2(x)
#define MKBIN_SYMBOL(name) MKBIN_STRING(__USER_LABEL_PREFIX__) #name
")
  # The section is entered and left so that the compiler's own output
  # stays where it believes it is.
  if(section)
    set(elf_section "${section},\\\"a\\\"")
    set(coff_section "${section},\\\"dr\\\"")
  else()
    set(elf_section ".rodata")
    set(coff_section ".rdata,\\\"dr\\\"")
  endif()
  string(APPEND text "#if defined(__ELF__)
#define MKBIN_ENTER \".pushsection ${elf_section}\\n\"
#define MKBIN_LEAVE \".popsection\\n\"
#define MKBIN_OBJECT(name) \".type \" MKBIN_SYMBOL(name) \", %object\\n\" \\
                           \".size \" MKBIN_SYMBOL(name) \", ${bound}\\n\"
")
  if(visibility STREQUAL "PRIVATE")
    string(APPEND text "#define MKBIN_HIDE(name) \".hidden \" MKBIN_SYMBOL(name) \"\\n\"
")
  else()
    string(APPEND text "#define MKBIN_HIDE(name) \"\"
")
  endif()
  string(APPEND text "#else
#define MKBIN_ENTER \".section ${coff_section}\\n\"
#define MKBIN_LEAVE \".text\\n\"
#define MKBIN_OBJECT(name) \"\"
#define MKBIN_HIDE(name) \"\"
#endif
")
  set(align_line "")
  if(align)
    set(align_line "\n    \".balign ${align}\\n\"")
  endif()
  # The array, and with NULL_TERMINATED its text, are labels of the bytes.
  set(symbols ${name})
  set(zero "")
  if(nul)
    list(APPEND symbols ${name}_text)
    set(zero "\n    \".byte 0\\n\"")
  endif()
  set(declarations "")
  set(labels "")
  foreach(symbol IN LISTS symbols)
    string(APPEND declarations
      "    \".globl \" MKBIN_SYMBOL(${symbol}) \"\\n\" MKBIN_HIDE(${symbol}) MKBIN_OBJECT(${symbol})\n")
    string(APPEND labels "    MKBIN_SYMBOL(${symbol}) \":\\n\"\n")
  endforeach()
  # Aligned as the compiler may assume a declared array of this size is.
  string(APPEND text "__asm__(
    MKBIN_ENTER
    \".balign \" MKBIN_STRING(__BIGGEST_ALIGNMENT__) \"\\n\"${align_line}
${declarations}${labels}    \".incbin \\\"${asm_path}\\\"\\n\"${zero}
    MKBIN_LEAVE);
#else
")
  if(nul)
    string(APPEND text "#error \"${name}: NULL_TERMINATED needs the assembler's .incbin (GCC or Clang, on ELF or COFF)\"
")
  else()
    string(APPEND text "#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored \"-Wkeyword-macro\"
#endif
#define static MKBIN_PLACE const
#define char unsigned char
#include \"${array_text}\"
#undef char
#undef static
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
")
  endif()
  string(APPEND text "#endif
")
  mkbin_write_if_different("${file}" "${text}")
endfunction()

# Stops with a message unless `value` can be the ALIGN or SECTION setting.
function(mkbin_check_setting who setting value)
  if(setting STREQUAL "ALIGN" AND NOT value MATCHES "^(1|2|4|8|16|32|64|128|256|512|1024|2048|4096)$")
    message(FATAL_ERROR "${who}: ALIGN '${value}' is not a power of two from 1 to 4096")
  endif()
  if(setting STREQUAL "SECTION" AND NOT value MATCHES "^[A-Za-z0-9_.$]+$")
    message(FATAL_ERROR "${who}: SECTION '${value}' is not a section name (letters, digits, _ . $)")
  endif()
endfunction()

# Writes `text` to `file` unless it holds that already, so that what
# includes or compiles it is not made again for nothing.
function(mkbin_write_if_different file text)
  if(EXISTS "${file}")
    file(READ "${file}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${file}" "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  mkbin_check_array_name(mkbinHeader "${NAME}" "name the file after a C identifier")
  foreach(setting ALIGN SECTION)
    if(NOT "${${setting}}" STREQUAL "")
      mkbin_check_setting(mkbinHeader ${setting} "${${setting}}")
    endif()
  endforeach()
  get_filename_component(BYTES "${BYTES}" ABSOLUTE)
  get_filename_component(ARRAY_TEXT "${ARRAY_TEXT}" ABSOLUTE)
  get_filename_component(dir "${ARRAY_TEXT}" DIRECTORY)
  file(SIZE "${BYTES}" size)
  file(SHA256 "${BYTES}" hash)
  mkbin_write_declaration("${dir}/${NAME}.h" "${NAME}" ${size} "${NULL_TERMINATED}"
    "MKBIN_H_${NAME}" "${BYTES}")
  mkbin_write_definition("${dir}/${NAME}.array.c" "${NAME}" ${size} "${NULL_TERMINATED}"
    "${BYTES}" "${NAME}.h" "${NAME}.ARR" "${ALIGN}" "${SECTION}" PUBLIC "${hash}" "${BYTES}")
endif()
