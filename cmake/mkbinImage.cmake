# mkbin_add_image(<target> <load file> [ARRAY_NAME <name>])
#   Runs mkbin and then mkarr on <load file> at build time.
# mkbin_add_array(<target> <file> [ARRAY_NAME <name>])
#   Runs mkarr alone on any <file> (a font, a key, a page, a firmware blob).
#
# Either runs again whenever the file changes, and lets <target>'s C sources
# `#include "<name>.ARR"`, which declares `static char <name>[]` holding the
# bytes. <name> defaults to the file's name without its last extension and
# must be a C identifier. The file may have any name, with or without an
# extension, and any path. The build step fails when a program fails, and
# when mkbin reports a damaged load file, which it does with status 0. Each
# configuration of a multi-config generator keeps its own output.

function(mkbin_embed function mode target file)
  cmake_parse_arguments(PARSE_ARGV 4 arg "" "ARRAY_NAME" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${function}: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  get_filename_component(file "${file}" ABSOLUTE)
  if(NOT arg_ARRAY_NAME)
    get_filename_component(arg_ARRAY_NAME "${file}" NAME_WLE)
  endif()
  if(NOT arg_ARRAY_NAME MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "${function}: '${arg_ARRAY_NAME}' is not a C identifier; give ARRAY_NAME")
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
  add_custom_command(
    OUTPUT "${array}"
    COMMAND "${CMAKE_COMMAND}" -DMODE=${mode} "-DMKBIN=${mkbin}" "-DMKARR=${mkarr}"
            "-DINPUT=${file}" "-DDIR=${dir}" "-DNAME=${arg_ARRAY_NAME}"
            -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/mkbinRun.cmake"
    DEPENDS "${file}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/mkbinRun.cmake" ${mkbin} ${mkarr}
    COMMENT "Embedding ${file} as ${arg_ARRAY_NAME}"
    VERBATIM)
  set_source_files_properties("${array}" PROPERTIES HEADER_FILE_ONLY ON GENERATED ON)
  target_sources(${target} PRIVATE "${array}")
  target_include_directories(${target} PRIVATE "${dir}")
endfunction()

function(mkbin_add_image target load_file)
  mkbin_embed(mkbin_add_image image ${target} "${load_file}" ${ARGN})
endfunction()

function(mkbin_add_array target file)
  mkbin_embed(mkbin_add_array array ${target} "${file}" ${ARGN})
endfunction()
