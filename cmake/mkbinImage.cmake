# mkbin_add_image(<target> <load file> [ARRAY_NAME <name>])
#
# Runs mkbin and then mkarr on <load file> at build time, again whenever it
# changes, and lets <target>'s sources `#include "<name>.ARR"`, which
# declares `static char <name>[]` holding the image. <name> defaults to the
# load file's name without its last extension; give the load file with its
# extension. The .ARR is C: include it from a C source file.
function(mkbin_add_image target load_file)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "ARRAY_NAME" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "mkbin_add_image: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  get_filename_component(load_file "${load_file}" ABSOLUTE)
  if(NOT arg_ARRAY_NAME)
    get_filename_component(arg_ARRAY_NAME "${load_file}" NAME_WLE)
  endif()
  if(NOT arg_ARRAY_NAME MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "mkbin_add_image: '${arg_ARRAY_NAME}' is not a C identifier; give ARRAY_NAME")
  endif()

  set(dir "${CMAKE_CURRENT_BINARY_DIR}/mkbin_images/${target}")
  set(image "${dir}/${arg_ARRAY_NAME}.BIN")
  set(array "${dir}/${arg_ARRAY_NAME}.ARR")
  file(MAKE_DIRECTORY "${dir}")
  # mkbin reports a damaged load file but still succeeds; a build must not.
  add_custom_command(
    OUTPUT "${image}" "${array}"
    COMMAND ${CMAKE_COMMAND} -E remove -f "${image}" "${array}"
    COMMAND ${CMAKE_COMMAND}
            -DMKBIN=$<TARGET_FILE:mkbin::mkbin> -DMKARR=$<TARGET_FILE:mkbin::mkarr>
            -DLOAD_FILE=${load_file} -DNAME=${arg_ARRAY_NAME}
            -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/mkbinRunImage.cmake"
    WORKING_DIRECTORY "${dir}"
    DEPENDS "${load_file}" $<TARGET_FILE:mkbin::mkbin> $<TARGET_FILE:mkbin::mkarr>
            "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/mkbinRunImage.cmake"
    COMMENT "Embedding ${load_file} as ${arg_ARRAY_NAME}"
    VERBATIM)
  set_source_files_properties("${array}" PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE "${array}")
  target_include_directories(${target} PRIVATE "${dir}")
endfunction()
