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

include("${CMAKE_CURRENT_LIST_DIR}/mkbinHeader.cmake")

get_filename_component(input_name "${INPUT}" NAME)
if(MODE STREQUAL "image")
  set(input "${INPUT}")
  if(NOT input_name MATCHES "\\.")
    set(input "${DIR}/${NAME}.input.TLD")
    file(CREATE_LINK "${INPUT}" "${input}" SYMBOLIC COPY_ON_ERROR)
  endif()
  run("${MKBIN}" "${input}" "${image}")
  run("${MKARR}" "${image}" "${array}")
  mkbin_write_header("${DIR}" "${NAME}" "${DIR}/${image}" "${INPUT}" "${ALIGN}" "${SECTION}")
else()
  set(input "${INPUT}")
  if(NOT input_name MATCHES "\\.")
    set(input "${DIR}/${NAME}.input.BIN")
    file(CREATE_LINK "${INPUT}" "${input}" SYMBOLIC COPY_ON_ERROR)
  endif()
  run("${MKARR}" "${input}" "${array}")
  mkbin_write_header("${DIR}" "${NAME}" "${INPUT}" "${INPUT}" "${ALIGN}" "${SECTION}")
endif()
