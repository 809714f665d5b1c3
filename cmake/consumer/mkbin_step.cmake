# Build step of mkbin_add_image (MODE image: mkbin, then mkarr) and of
# mkbin_add_array (MODE array: mkarr alone), with the settings that the
# function wrote to SETTINGS. The programs run only when the file's bytes
# changed; the header and the defining source are written only when their
# text changes, so that a touched file makes nothing again. Any message
# fails the step, with a short account: mkbin reports a damaged load file
# but still ends with status 0. A failed step leaves nothing behind.
# mkhdr writes the header and the defining source.
#   cmake -DSETTINGS=<dir>/settings.cmake -P mkbin_step.cmake
cmake_policy(VERSION 3.20)
include("${SETTINGS}")

set(include_dir "${DIR}/include")
if(DEFINED INCLUDE_DIR)
  set(include_dir "${INCLUDE_DIR}")
endif()
set(folder "${include_dir}/${PREFIX}")
set(header "${folder}/${NAME}.h")
set(array "${folder}/${NAME}.ARR")
set(image "${DIR}/${NAME}.BIN")
set(source "${DIR}/${NAME}.${EXTENSION}")
set(stamp "${DIR}/${NAME}.stamp")
set(state "${DIR}/${NAME}.bytes")
set(outputs "${header}" "${array}" "${image}" "${source}" "${stamp}" "${state}"
            "${DIR}/${NAME}.input.TLD" "${DIR}/${NAME}.input.BIN")
file(MAKE_DIRECTORY "${folder}")

# A header that an earlier PREFIX left in this array's folder must not be
# found any more; an index's arrays share a folder, whose headers are its
# files'.
if(NOT SHARED_INCLUDE_DIR)
  file(GLOB_RECURSE present LIST_DIRECTORIES false "${include_dir}/*")
  foreach(file IN LISTS present)
    if(NOT file STREQUAL header AND NOT file STREQUAL array)
      file(REMOVE "${file}")
    endif()
  endforeach()
endif()

# run(FOLDER PROGRAM ARGUMENTS...)
function(run directory program)
  execute_process(COMMAND "${program}" ${ARGN}
                  WORKING_DIRECTORY "${directory}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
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

# The programs give an extension to a name that has none: such a file is
# taken in under a name with theirs, a link where the host has them.
function(named_input extension out)
  get_filename_component(input_name "${INPUT}" NAME)
  set(input "${INPUT}")
  if(NOT input_name MATCHES "\\.")
    set(input "${DIR}/${NAME}.input.${extension}")
    file(REMOVE "${input}")
    file(CREATE_LINK "${INPUT}" "${input}" SYMBOLIC COPY_ON_ERROR)
  endif()
  set(${out} "${input}" PARENT_SCOPE)
endfunction()

if(IS_DIRECTORY "${INPUT}")
  file(REMOVE ${outputs})
  message(FATAL_ERROR "${INPUT} is a folder, not a file")
endif()
file(SHA256 "${INPUT}" hash)
# The array text depends on the bytes and on the programs that read them.
set(wanted "${MODE} ${hash}")
set(bytes "${INPUT}")
if(MODE STREQUAL "image")
  set(bytes "${image}")
endif()
set(known "")
if(EXISTS "${state}" AND EXISTS "${array}" AND EXISTS "${bytes}")
  file(READ "${state}" known)
endif()
if(NOT known STREQUAL wanted)
  file(REMOVE "${state}")
  if(MODE STREQUAL "image")
    named_input(TLD input)
    run("${DIR}" "${MKBIN}" "${input}" "${NAME}.BIN")
    run("${folder}" "${MKARR}" "${image}" "${NAME}.ARR")
  else()
    named_input(BIN input)
    # Relative output names: mkarr names the array after its output.
    run("${folder}" "${MKARR}" "${input}" "${NAME}.ARR")
  endif()
endif()

set(options --prefix "${PREFIX}" --from "${INPUT}" --items "${array}")
if(NOT "${ALIGN}" STREQUAL "")
  list(APPEND options --align "${ALIGN}")
endif()
if(NOT "${SECTION}" STREQUAL "")
  list(APPEND options --section "${SECTION}")
endif()
if(NULL_TERMINATED)
  list(APPEND options --null-terminated)
endif()
if(VISIBILITY STREQUAL "PRIVATE")
  list(APPEND options --private)
elseif(DLL_EXPORT)
  list(APPEND options --dll-export)
endif()
run("${DIR}" "${MKHDR}" ${options} -- "${NAME}" "${bytes}" "${header}" "${source}")
file(WRITE "${state}" "${wanted}")
file(TOUCH "${stamp}")
