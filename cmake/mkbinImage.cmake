# mkbin_add_image(<target> <load file> [ARRAY_NAME <name>] [ALIGN <n>] [SECTION <name>])
#   Runs mkbin and then mkarr on <load file> at build time.
# mkbin_add_array(<target> <file> [ARRAY_NAME <name>] [ALIGN <n>] [SECTION <name>])
#   Runs mkarr alone on any <file> (a font, a key, a page, a firmware blob).
#
# Either runs again whenever the file changes, and lets <target>'s sources
# `#include "<name>.h"`, which declares `static const unsigned char
# <name>[]` holding the bytes and `<name>_size`, their number, in C and C++
# alike; ALIGN gives the array that alignment, SECTION puts it in that
# section. `#include "<name>.ARR"` gives mkarr's own text, `static char
# <name>[]`, for C. <name> defaults to the file's name without its last
# extension and must be a C identifier and no C or C++ keyword. The file may
# have any name, with or without an extension, and any path. The build step
# fails when a program fails, and when mkbin reports a damaged load file,
# which it does with status 0. Each configuration of a multi-config
# generator keeps its own output.

include("${CMAKE_CURRENT_LIST_DIR}/mkbinHeader.cmake")

function(mkbin_embed function mode target file)
  cmake_parse_arguments(PARSE_ARGV 4 arg "" "ARRAY_NAME;ALIGN;SECTION" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${function}: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  get_filename_component(file "${file}" ABSOLUTE)
  if(NOT arg_ARRAY_NAME)
    get_filename_component(arg_ARRAY_NAME "${file}" NAME_WLE)
  endif()
  mkbin_check_array_name(${function} "${arg_ARRAY_NAME}")
  get_property(names TARGET ${target} PROPERTY mkbin_array_names)
  get_property(files TARGET ${target} PROPERTY mkbin_array_files)
  list(FIND names "${arg_ARRAY_NAME}" taken)
  if(taken GREATER -1)
    list(GET files ${taken} other)
    message(FATAL_ERROR "${function}: both ${other} and ${file} would make the array "
      "'${arg_ARRAY_NAME}' in target ${target}; give one of them another ARRAY_NAME")
  endif()
  set_property(TARGET ${target} APPEND PROPERTY mkbin_array_names "${arg_ARRAY_NAME}")
  set_property(TARGET ${target} APPEND PROPERTY mkbin_array_files "${file}")
  if(DEFINED arg_ALIGN AND NOT arg_ALIGN MATCHES "^(1|2|4|8|16|32|64|128|256|512|1024|2048|4096)$")
    message(FATAL_ERROR "${function}: ALIGN '${arg_ALIGN}' is not a power of two from 1 to 4096")
  endif()
  if(DEFINED arg_SECTION AND NOT arg_SECTION MATCHES "^[A-Za-z0-9_.$]+$")
    message(FATAL_ERROR "${function}: SECTION '${arg_SECTION}' is not a section name (letters, digits, _ . $)")
  endif()
  # A cross build runs programs built for the build host.
  get_property(host_programs GLOBAL PROPERTY mkbin_host_programs)
  if(MKBIN_HOST_MKBIN AND MKBIN_HOST_MKARR)
    set(mkbin "${MKBIN_HOST_MKBIN}")
    set(mkarr "${MKBIN_HOST_MKARR}")
  elseif(host_programs)
    list(GET host_programs 0 mkbin)
    list(GET host_programs 1 mkarr)
    add_dependencies(${target} mkbin_host_tools)
  else()
    set(mkbin "$<TARGET_FILE:mkbin::mkbin>")
    set(mkarr "$<TARGET_FILE:mkbin::mkarr>")
  endif()

  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/mkbin_arrays/${target}")
  if(multi_config)
    string(APPEND dir "/$<CONFIG>")
  endif()
  set(array "${dir}/${arg_ARRAY_NAME}.ARR")
  set(header "${dir}/${arg_ARRAY_NAME}.h")
  add_custom_command(
    OUTPUT "${array}" "${header}" "${dir}/${arg_ARRAY_NAME}.items"
    COMMAND "${CMAKE_COMMAND}" -DMODE=${mode} "-DMKBIN=${mkbin}" "-DMKARR=${mkarr}"
            "-DINPUT=${file}" "-DDIR=${dir}" "-DNAME=${arg_ARRAY_NAME}"
            "-DALIGN=${arg_ALIGN}" "-DSECTION=${arg_SECTION}"
            -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/mkbinRun.cmake"
    DEPENDS "${file}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/mkbinRun.cmake" ${mkbin} ${mkarr}
    COMMENT "Embedding ${file} as ${arg_ARRAY_NAME}"
    VERBATIM)
  set_source_files_properties("${array}" "${header}" PROPERTIES HEADER_FILE_ONLY ON GENERATED ON)
  target_sources(${target} PRIVATE "${array}" "${header}")
  target_include_directories(${target} PRIVATE "${dir}")
endfunction()

function(mkbin_add_image target load_file)
  mkbin_embed(mkbin_add_image image ${target} "${load_file}" ${ARGN})
endfunction()

function(mkbin_add_array target file)
  mkbin_embed(mkbin_add_array array ${target} "${file}" ${ARGN})
endfunction()
