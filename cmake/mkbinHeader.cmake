# Writes NAME.h in DIR, beside NAME.ARR: the header that C and C++ include.
# Included by the build step of the CMake functions; run on its own by make
# rules:
#   cmake -DDIR=<dir> -DNAME=<name> -DBYTES=<file> [-DALIGN=<n>] [-DSECTION=<name>]
#         -P mkbinHeader.cmake
# where BYTES is the file whose bytes NAME.ARR holds.
cmake_policy(VERSION 3.20)

# Stops with a message unless `name` can name an array in C and C++.
function(mkbin_check_array_name who name)
  set(mkbin_keywords
    alignas alignof and and_eq asm atomic_cancel atomic_commit atomic_noexcept auto
    bitand bitor bool break case catch char char8_t char16_t char32_t class compl
    concept const consteval constexpr constinit const_cast continue co_await
    co_return co_yield decltype default delete do double dynamic_cast else enum
    explicit export extern false float for friend goto if inline int long mutable
    namespace new noexcept not not_eq nullptr operator or or_eq private protected
    public reflexpr register reinterpret_cast requires restrict return short signed
    sizeof static static_assert static_cast struct switch synchronized template
    this thread_local throw true try typedef typeid typename typeof typeof_unqual
    union unsigned using virtual void volatile wchar_t while xor xor_eq
    _Alignas _Alignof _Atomic _BitInt _Bool _Complex _Decimal128 _Decimal32
    _Decimal64 _Generic _Imaginary _Noreturn _Static_assert _Thread_local)
  if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "${who}: '${name}' is not a C identifier; give ARRAY_NAME")
  endif()
  if(name IN_LIST mkbin_keywords)
    message(FATAL_ERROR "${who}: '${name}' is a C or C++ keyword; give another ARRAY_NAME")
  endif()
endfunction()

# The header: `static const unsigned char NAME[]` holding the bytes of
# `bytes` (a file), and NAME_size, their number. Where the compiler has
# C23's #embed, it takes the file itself, which compiles far faster than
# any text of items; elsewhere NAME.items, the array text less its head.
function(mkbin_write_header DIR NAME bytes source ALIGN SECTION)
  set(array "${NAME}.ARR")
  set(header "${NAME}.h")
  set(items "${NAME}.items")
  string(REGEX REPLACE "\\*/|\n" "?" source "${source}")
  file(SIZE "${bytes}" size)
  set(guard "MKBIN_ARRAY_${NAME}_H")
  set(place "MKBIN_PLACE_${NAME}")
  set(text "/* Made by mkbin's build step from ${source}; do not edit. */
#ifndef ${guard}
#define ${guard}

#define ${NAME}_size ${size}
")
  set(attributes "")
  if(ALIGN)
    list(APPEND attributes "aligned(${ALIGN})")
  endif()
  if(SECTION)
    list(APPEND attributes "section(\"${SECTION}\")")
  endif()
  if(attributes)
    list(JOIN attributes ", " attributes)
    string(APPEND text "
#if defined(__GNUC__)
#define ${place} __attribute__((${attributes}))
#else
#error \"${header}: ALIGN and SECTION need a compiler with GCC's attributes\"
#endif
")
  else()
    string(APPEND text "\n#define ${place}\n")
  endif()
  if(size EQUAL 0)
    # No array may be empty in C or C++: one element, which NAME_size
    # leaves out.
    string(APPEND text "
static const unsigned char ${NAME}[1] ${place} = {0};
")
  else()
    string(LENGTH "static char ${NAME}[] = {" head)
    file(READ "${DIR}/${array}" rest OFFSET ${head})
    file(WRITE "${DIR}/${items}" "${rest}")
    set(use_embed "MKBIN_EMBED_${NAME}")
    string(APPEND text "
static const unsigned char ${NAME}[${NAME}_size] ${place} = {
")
    if(bytes MATCHES "[\"\n]")
      string(APPEND text "#include \"${items}\"\n")
    else()
      string(APPEND text "#if defined(__STDC_VERSION__) && __STDC_VERSION__ >= 202311L && defined(__has_embed)
#if __has_embed(\"${bytes}\") == __STDC_EMBED_FOUND__
#define ${use_embed}
#endif
#endif
#ifdef ${use_embed}
#embed \"${bytes}\"
};
#else
#include \"${items}\"
#endif
")
    endif()
  endif()
  string(APPEND text "
#endif
")
  file(WRITE "${DIR}/${header}" "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  mkbin_check_array_name(mkbinHeader "${NAME}")
  get_filename_component(BYTES "${BYTES}" ABSOLUTE)
  mkbin_write_header("${DIR}" "${NAME}" "${BYTES}" "${BYTES}" "${ALIGN}" "${SECTION}")
endif()
