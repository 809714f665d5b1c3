# Build step of mkbin_add_image (MODE image: mkbin, then mkarr) and of
# mkbin_add_array (MODE array: mkarr alone), in DIR. An input without an
# extension is taken in under a name with the program's own, since the
# programs give one to a name that has none: a link where the host has
# them, else a copy. Any message fails the step, with a short
# account: mkbin reports a damaged load file but still ends with status 0.
# Beside the array text the step writes NAME.h (and NAME.items, the text's
# items), for C and C++ alike; ALIGN and SECTION, when given, place it.
cmake_policy(VERSION 3.20)
file(MAKE_DIRECTORY "${DIR}")
# Relative output names: mkarr names the array after its output.
set(image "${NAME}.BIN")
set(array "${NAME}.ARR")
set(header "${NAME}.h")
set(items "${NAME}.items")
set(outputs "${DIR}/${image}" "${DIR}/${array}" "${DIR}/${header}" "${DIR}/${items}"
            "${DIR}/${NAME}.input.TLD" "${DIR}/${NAME}.input.BIN")
file(REMOVE ${outputs})

function(run program input output)
  execute_process(COMMAND "${program}" "${input}" "${output}"
                  WORKING_DIRECTORY "${DIR}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE said)
  if(status EQUAL 0 AND said STREQUAL "")
    return()
  endif()
  string(REGEX MATCHALL " -- error reading input file: " errors "${said}")
  list(LENGTH errors error_count)
  string(REPLACE " -- error reading input file: " "" rest "${said}")
  string(STRIP "${rest}" rest)
  set(account "${INPUT}: ${program} ended with status ${status}")
  if(error_count GREATER 0)
    string(APPEND account "\n  ${error_count} bytes could not be read (a damaged or cut-short load file)")
  endif()
  if(NOT rest STREQUAL "")
    string(APPEND account "\n  ${rest}")
  endif()
  file(REMOVE ${outputs})
  message(FATAL_ERROR "${account}")
endfunction()

# The header: `static const unsigned char NAME[]` holding the bytes of
# `bytes` (a file), and NAME_size, their number. Where the compiler has
# C23's #embed, it takes the file itself, which compiles far faster than
# any text of items; elsewhere NAME.items, the array text less its head.
function(write_header bytes)
  file(SIZE "${bytes}" size)
  set(guard "MKBIN_ARRAY_${NAME}_H")
  set(place "MKBIN_PLACE_${NAME}")
  set(text "/* Made by mkbin's build step from ${INPUT_TEXT}; do not edit. */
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

get_filename_component(input_name "${INPUT}" NAME)
string(REPLACE "*/" "* /" INPUT_TEXT "${INPUT}")
if(MODE STREQUAL "image")
  set(input "${INPUT}")
  if(NOT input_name MATCHES "\\.")
    set(input "${DIR}/${NAME}.input.TLD")
    file(CREATE_LINK "${INPUT}" "${input}" SYMBOLIC COPY_ON_ERROR)
  endif()
  run("${MKBIN}" "${input}" "${image}")
  run("${MKARR}" "${image}" "${array}")
  write_header("${DIR}/${image}")
else()
  set(input "${INPUT}")
  if(NOT input_name MATCHES "\\.")
    set(input "${DIR}/${NAME}.input.BIN")
    file(CREATE_LINK "${INPUT}" "${input}" SYMBOLIC COPY_ON_ERROR)
  endif()
  run("${MKARR}" "${input}" "${array}")
  write_header("${INPUT}")
endif()
