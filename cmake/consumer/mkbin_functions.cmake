# mkbin_add_image(<target> [PRIVATE|PUBLIC] <load file>... [options])
#   Runs mkbin and then mkarr on each load file at build time.
# mkbin_add_array(<target> [PRIVATE|PUBLIC] <file>... [options])
#   Runs mkarr alone on any file (a font, a key, a page, a firmware blob).
# Options: ARRAY_NAME <name> (one file only), ALIGN <n>, SECTION <name>,
#   NULL_TERMINATED, PREFIX <dir> (default mkbin), DEPENDS <target>... (the
#   targets whose steps make the files, in whatever folder they stand).
#
# Each file becomes one array, defined once in a source of its own that
# the target compiles, and declared by `#include "<dir>/<name>.h"`:
# `const unsigned char <name>[]` and `<name>_size`, a constant, for C and
# C++ alike. `#include "<dir>/<name>.ARR"` gives mkarr's own text, for C.
# PUBLIC makes the header visible to the target's dependents too. <name>
# defaults to the file's whole name made an identifier (logo.png gives
# logo_png) for mkbin_add_array, and to the load file's name without its
# extension (the name mkarr gives the image's array) for mkbin_add_image.
# A file may be one the build makes, $<TARGET_FILE:tgt> included. The
# step runs again when the file changes; what includes or compiles the
# array is made again only when its bytes change. It fails when a program
# fails, and when mkbin reports a damaged load file, which it does with
# status 0.
#
# mkbin_add_index(<target> [PRIVATE|PUBLIC] NAME <index> [FILES <file>...]
#                 [FOLDER <dir> [GLOB <pattern>...] [EXCLUDE <regex>...]
#                 [REQUIRE_MATCH]] [BASE <dir>] [options])
#   Embeds the files, and every regular file below FOLDER (recursively,
#   those that match a GLOB pattern, default *, and no EXCLUDE regular
#   expression), each as an array of mkbin_add_array, and an index of them
#   by name: `#include "<dir>/<index>.h"` declares `<index>_find(name)`,
#   the entry (struct mkbin_entry: name, name_size, bytes, size) of a name
#   or a null pointer, `<index>_entries` in the order of the names' bytes
#   and `<index>_count`; in C++17 `<index>_find` takes a std::string_view,
#   and in C++20 `<index>_span()` gives the entries. A file's name is its
#   path below BASE (default: the calling folder), / between folders. A
#   file added to FOLDER or removed from it is in the index at the next
#   build. Options as above, but ARRAY_NAME: they apply to every file.

include_guard(GLOBAL)
# The functions run under these policies whatever the caller's, which a
# function keeps from where it is defined.
cmake_policy(PUSH)
cmake_policy(VERSION 3.20)
include("${CMAKE_CURRENT_LIST_DIR}/mkbin_names.cmake")

# The shipped headers that the arrays' own headers and sources include:
# given by whoever includes this file, the package or the source tree.
if(NOT DEFINED mkbin_shipped_include_dir)
  message(FATAL_ERROR "mkbin: include mkbin_functions.cmake through find_package(mkbin)")
endif()
set_property(GLOBAL PROPERTY mkbin_shipped_include_dir "${mkbin_shipped_include_dir}")

# MKBIN_HOST_MKBIN and MKBIN_HOST_MKARR, the programs of the build host
# that a cross build runs, name files that are there, both or neither.
function(mkbin_check_host_programs)
  foreach(setting MKBIN_HOST_MKBIN MKBIN_HOST_MKARR)
    if(${setting} AND NOT EXISTS "${${setting}}")
      message(FATAL_ERROR "mkbin: ${setting} names ${${setting}}, which does not exist; "
        "point it at the program installed on the build host, or leave it empty")
    endif()
  endforeach()
  if((MKBIN_HOST_MKBIN AND NOT MKBIN_HOST_MKARR) OR (MKBIN_HOST_MKARR AND NOT MKBIN_HOST_MKBIN))
    message(FATAL_ERROR "mkbin: set both MKBIN_HOST_MKBIN and MKBIN_HOST_MKARR, or neither")
  endif()
  if(MKBIN_HOST_MKHDR AND NOT EXISTS "${MKBIN_HOST_MKHDR}")
    message(FATAL_ERROR "mkbin: MKBIN_HOST_MKHDR names ${MKBIN_HOST_MKHDR}, which does not exist; "
      "point it at the program installed on the build host, or leave it empty")
  endif()
endfunction()

# The build host's mkhdr in a cross build: MKBIN_HOST_MKHDR, else the one
# beside MKBIN_HOST_MKARR.
function(mkbin_host_writer out)
  set(writer "${MKBIN_HOST_MKHDR}")
  if(NOT writer)
    get_filename_component(folder "${MKBIN_HOST_MKARR}" DIRECTORY)
    get_filename_component(program "${MKBIN_HOST_MKARR}" NAME)
    string(REGEX REPLACE "mkarr" "mkhdr" program "${program}")
    set(writer "${folder}/${program}")
  endif()
  if(NOT EXISTS "${writer}")
    message(FATAL_ERROR "mkbin: there is no ${writer} beside MKBIN_HOST_MKARR; set "
      "MKBIN_HOST_MKHDR to the mkhdr installed on the build host")
  endif()
  set(${out} "${writer}" PARENT_SCOPE)
endfunction()

# Characters that a file name can't carry through CMake's lists and the
# build tools on this host.
function(mkbin_check_file_name who file)
  set(bad ";")
  if(NOT CMAKE_HOST_WIN32)
    string(APPEND bad "\\\\")
  endif()
  if(file MATCHES "[${bad}\r\n\"]")
    message(FATAL_ERROR "${who}: the file name '${file}' holds a character (; \\ \" or a line "
      "end) that CMake can't pass through a build; rename the file")
  endif()
endfunction()

# At the end of configuring, each file given is there, or a step of the
# build makes it (which may be defined after the call).
function(mkbin_check_inputs)
  get_property(files GLOBAL PROPERTY mkbin_checked_files)
  get_property(callers GLOBAL PROPERTY mkbin_checked_callers)
  get_property(source_dirs GLOBAL PROPERTY mkbin_checked_source_dirs)
  get_property(target_dirs GLOBAL PROPERTY mkbin_checked_target_dirs)
  # Side by side, as a list's items by number would take a time that grows
  # with the square of their count.
  foreach(file who source_dir target_dir IN ZIP_LISTS files callers source_dirs target_dirs)
    set(made OFF)
    foreach(directory IN ITEMS "${source_dir}" "${target_dir}")
      get_source_file_property(generated "${file}" DIRECTORY "${directory}" GENERATED)
      if(generated)
        set(made ON)
      endif()
    endforeach()
    if(NOT made AND NOT EXISTS "${file}")
      message(FATAL_ERROR "${who}: ${file} does not exist, and no step of the build makes it")
    endif()
  endforeach()
endfunction()

# The target that holds the bytes: `target`, or the one it aliases. Stops
# where there is none yet, or where it compiles nothing.
function(mkbin_holding_target who target visibility out_target out_type)
  if(NOT TARGET "${target}")
    message(FATAL_ERROR "${who}: there is no target '${target}' yet; call it after the "
      "add_executable or add_library that makes it")
  endif()
  get_target_property(aliased ${target} ALIASED_TARGET)
  if(aliased)
    set(target ${aliased})
  endif()
  get_target_property(type ${target} TYPE)
  get_target_property(imported ${target} IMPORTED)
  if(visibility STREQUAL "INTERFACE" OR type MATCHES "^(INTERFACE_LIBRARY|UTILITY)$" OR imported)
    message(FATAL_ERROR "${who}: ${target} compiles no sources, so it can't hold an array; "
      "embed into an executable or a library (STATIC, SHARED or OBJECT), PUBLIC to share it "
      "with what links it")
  endif()
  set(${out_target} ${target} PARENT_SCOPE)
  set(${out_type} ${type} PARENT_SCOPE)
endfunction()

# Stops with a message unless `prefix` can be the folder of the include line.
function(mkbin_check_prefix who prefix)
  if(NOT prefix MATCHES "^[A-Za-z0-9_+-]+(/[A-Za-z0-9_.+-]+)*$" OR prefix MATCHES "(^|/)\\.\\.?(/|$)")
    message(FATAL_ERROR "${who}: PREFIX '${prefix}' is not a relative folder of plain "
      "names (letters, digits, _ + - . and /)")
  endif()
endfunction()

# The extension of the defining sources: C where the project enables it.
function(mkbin_source_extension who out)
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  if("C" IN_LIST languages)
    set(${out} c PARENT_SCOPE)
  elseif("CXX" IN_LIST languages)
    set(${out} cpp PARENT_SCOPE)
  else()
    message(FATAL_ERROR "${who}: the project enables neither C nor C++, which the array's "
      "source is compiled as")
  endif()
endfunction()

# The programs that the steps run, and the target that builds them where
# there is one: a cross build runs programs built for the build host.
function(mkbin_step_programs out_mkbin out_mkarr out_mkhdr out_tools)
  get_property(host_programs GLOBAL PROPERTY mkbin_host_programs)
  set(tools "")
  if(MKBIN_HOST_MKBIN AND MKBIN_HOST_MKARR)
    set(mkbin "${MKBIN_HOST_MKBIN}")
    set(mkarr "${MKBIN_HOST_MKARR}")
    mkbin_host_writer(mkhdr)
  elseif(host_programs)
    list(GET host_programs 0 mkbin)
    list(GET host_programs 1 mkarr)
    list(GET host_programs 2 mkhdr)
    set(tools mkbin_host_tools)
  else()
    set(mkbin "$<TARGET_FILE:mkbin::mkbin>")
    set(mkarr "$<TARGET_FILE:mkbin::mkarr>")
    set(mkhdr "$<TARGET_FILE:mkbin::mkhdr>")
  endif()
  set(${out_mkbin} "${mkbin}" PARENT_SCOPE)
  set(${out_mkarr} "${mkarr}" PARENT_SCOPE)
  set(${out_mkhdr} "${mkhdr}" PARENT_SCOPE)
  set(${out_tools} "${tools}" PARENT_SCOPE)
endfunction()

# Whether the target exports its PUBLIC bytes by name: a shared library or
# module, which on Windows is a DLL. A GNU linker's export of every symbol
# is kept there.
function(mkbin_exports_by_name target type visibility out)
  set(${out} OFF PARENT_SCOPE)
  if(visibility STREQUAL "PUBLIC" AND type MATCHES "^(SHARED|MODULE)_LIBRARY$")
    set(${out} ON PARENT_SCOPE)
    if(WIN32 AND NOT MSVC)
      mkbin_keep_dll_exports(${target})
    endif()
  endif()
endfunction()

# The work of both functions, on the arguments that they parsed into
# arg_* (each file name kept whole, a ; in it included).
function(mkbin_embed function mode)
  if(arg_KEYWORDS_MISSING_VALUES)
    message(FATAL_ERROR "${function}: ${arg_KEYWORDS_MISSING_VALUES} given without a value")
  endif()
  # Before any list operation, which would split a name at its ;.
  foreach(argument IN LISTS arg_UNPARSED_ARGUMENTS)
    mkbin_check_file_name(${function} "${argument}")
  endforeach()
  set(files "${arg_UNPARSED_ARGUMENTS}")
  list(POP_FRONT files target)
  set(visibility PRIVATE)
  list(LENGTH files count)
  if(count GREATER 0)
    list(GET files 0 first)
    if(first MATCHES "^(PRIVATE|PUBLIC|INTERFACE)$")
      list(POP_FRONT files visibility)
    endif()
  endif()
  mkbin_holding_target(${function} "${target}" "${visibility}" target type)
  get_target_property(target_dir ${target} SOURCE_DIR)
  list(LENGTH files count)
  if(count EQUAL 0)
    message(FATAL_ERROR "${function}: no file given")
  endif()
  if(DEFINED arg_ARRAY_NAME AND count GREATER 1)
    message(FATAL_ERROR "${function}: ARRAY_NAME names one array, and ${count} files are given; "
      "call ${function} once for each file that needs a name of its own")
  endif()
  foreach(setting ALIGN SECTION)
    if(DEFINED arg_${setting})
      mkbin_check_setting(${function} ${setting} "${arg_${setting}}")
    endif()
  endforeach()
  if(NOT DEFINED arg_PREFIX)
    set(arg_PREFIX mkbin)
  endif()
  mkbin_check_prefix(${function} "${arg_PREFIX}")
  mkbin_source_extension(${function} extension)
  mkbin_step_programs(mkbin mkarr mkhdr tools)
  get_property(shipped_include_dir GLOBAL PROPERTY mkbin_shipped_include_dir)
  # A PUBLIC array of a Windows DLL is exported from it by name.
  mkbin_exports_by_name(${target} ${type} ${visibility} dll_export)

  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  # The stamps are gathered in a property, which grows in place.
  set_property(GLOBAL PROPERTY mkbin_stamps "")
  foreach(file index_array IN ZIP_LISTS files mkbin_index_arrays)
    set(made_by "")
    if(file MATCHES "^\\$<TARGET_FILE:([^>]+)>$")
      set(made_by "${CMAKE_MATCH_1}")
      set(default_name "${made_by}")
      set(shown "the file of target ${made_by}")
    else()
      get_filename_component(file "${file}" ABSOLUTE)
      get_filename_component(file_name "${file}" NAME)
      if(mode STREQUAL "image")
        get_filename_component(default_name "${file}" NAME_WLE)
      else()
        string(MAKE_C_IDENTIFIER "${file_name}" default_name)
      endif()
      set(shown "${file}")
      # A file that a DEPENDS target makes, in whatever folder, is that
      # target's to see to; any other must be there or be made.
      if(NOT arg_DEPENDS)
        get_property(deferred GLOBAL PROPERTY mkbin_checked_files SET)
        if(NOT deferred)
          cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL mkbin_check_inputs)
        endif()
        set_property(GLOBAL APPEND PROPERTY mkbin_checked_files "${file}")
        set_property(GLOBAL APPEND PROPERTY mkbin_checked_callers ${function})
        set_property(GLOBAL APPEND PROPERTY mkbin_checked_source_dirs "${CMAKE_CURRENT_SOURCE_DIR}")
        set_property(GLOBAL APPEND PROPERTY mkbin_checked_target_dirs "${target_dir}")
      endif()
    endif()
    if(DEFINED mkbin_index_dir)
      # An index's arrays, named by it, share its include folder.
      set(name "${index_array}")
      set(dir "${mkbin_index_dir}/${name}")
    else()
      if(DEFINED arg_ARRAY_NAME)
        set(name "${arg_ARRAY_NAME}")
        mkbin_check_array_name(${function} "${name}" "give another ARRAY_NAME")
      else()
        set(name "${default_name}")
        mkbin_check_array_name(${function} "${name}" "the name comes from ${file}: give ARRAY_NAME")
      endif()
      mkbin_claim_names(${function} ${target} "${name}" "${file}")
      set(dir "${CMAKE_CURRENT_BINARY_DIR}/mkbin/${target}/${name}")
    endif()
    if(multi_config)
      string(APPEND dir "/$<CONFIG>")
    endif()
    set(include_dir "${dir}/include")
    set(shared_include_dir OFF)
    if(DEFINED mkbin_index_dir)
      set(include_dir "${mkbin_index_include_dir}")
      set(shared_include_dir ON)
    endif()
    set(header "${include_dir}/${arg_PREFIX}/${name}.h")
    set(array "${include_dir}/${arg_PREFIX}/${name}.ARR")
    set(source "${dir}/${name}.${extension}")
    set(stamp "${dir}/${name}.stamp")
    set(settings "${dir}/settings.cmake")
    string(MAKE_C_IDENTIFIER "${arg_PREFIX}" guard)
    # What the step needs, in a file that changes only when a setting
    # does, so that the step runs again then on every generator.
    file(GENERATE OUTPUT "${settings}" CONTENT "set(MODE ${mode})
set(INPUT [==[${file}]==])
set(NAME ${name})
set(DIR [==[${dir}]==])
set(INCLUDE_DIR [==[${include_dir}]==])
set(SHARED_INCLUDE_DIR ${shared_include_dir})
set(PREFIX ${arg_PREFIX})
set(GUARD MKBIN_H_${name}_IN_${guard})
set(ALIGN [==[${arg_ALIGN}]==])
set(SECTION [==[${arg_SECTION}]==])
set(NULL_TERMINATED ${arg_NULL_TERMINATED})
set(VISIBILITY ${visibility})
set(DLL_EXPORT ${dll_export})
set(EXTENSION ${extension})
set(MKBIN [==[${mkbin}]==])
set(MKARR [==[${mkarr}]==])
set(MKHDR [==[${mkhdr}]==])
")
    set(outputs "${header}" "${array}" "${source}")
    if(mode STREQUAL "image")
      list(APPEND outputs "${dir}/${name}.BIN")
    endif()
    add_custom_command(
      OUTPUT "${stamp}"
      BYPRODUCTS ${outputs}
      COMMAND "${CMAKE_COMMAND}" "-DSETTINGS=${settings}"
              -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/mkbin_step.cmake"
      DEPENDS "${file}" "${settings}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/mkbin_step.cmake"
              ${mkbin} ${mkarr} ${mkhdr} ${made_by}
      COMMENT "Embedding ${shown} as ${name}"
      VERBATIM)
    set_property(GLOBAL APPEND PROPERTY mkbin_stamps "${stamp}")
    set_source_files_properties(${outputs} TARGET_DIRECTORY ${target} PROPERTIES GENERATED ON)
    set_source_files_properties("${header}" "${array}" TARGET_DIRECTORY ${target}
      PROPERTIES HEADER_FILE_ONLY ON)
    if(extension STREQUAL "c")
      set(languages C)
    else()
      set(languages CXX)
    endif()
    # The assembler takes the file only where the compiler makes real
    # objects; a link-time object would lose the bytes.
    set_source_files_properties("${source}" TARGET_DIRECTORY ${target} PROPERTIES
      COMPILE_OPTIONS "$<$<COMPILE_LANG_AND_ID:${languages},GNU,Clang>:-fno-lto>")
    target_sources(${target} PRIVATE "${source}" "${header}")
    if(NOT shared_include_dir)
      target_include_directories(${target} ${visibility} "$<BUILD_INTERFACE:${include_dir}>"
                                 "$<BUILD_INTERFACE:${shipped_include_dir}>")
    endif()
  endforeach()

  # The steps belong to a target of their own in the calling folder, so
  # that a call from any folder runs them before the target compiles.
  get_property(serial TARGET ${target} PROPERTY mkbin_steps)
  if(NOT serial)
    set(serial 0)
  endif()
  math(EXPR next "${serial} + 1")
  set_property(TARGET ${target} PROPERTY mkbin_steps ${next})
  set(steps "mkbin_embed_${target}_${next}")
  string(MAKE_C_IDENTIFIER "${steps}" steps)
  get_property(stamps GLOBAL PROPERTY mkbin_stamps)
  add_custom_target(${steps} DEPENDS ${stamps})
  if(tools)
    add_dependencies(${steps} ${tools})
  endif()
  foreach(file IN LISTS files)
    if(file MATCHES "^\\$<TARGET_FILE:([^>]+)>$")
      add_dependencies(${steps} ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(arg_DEPENDS)
    add_dependencies(${steps} ${arg_DEPENDS})
  endif()
  add_dependencies(${target} ${steps})
endfunction()

# A GNU linker exports every symbol of a DLL that exports none by name,
# which a PUBLIC array's export would end: the DLL's own objects are looked
# at before it is linked, and where they export nothing by name the link
# is told to export everything, as it did. Once for each target.
function(mkbin_keep_dll_exports target)
  get_property(done TARGET ${target} PROPERTY mkbin_dll_exports SET)
  get_target_property(sources ${target} SOURCES)
  if(done OR "${sources}" MATCHES "\\.def(;|$)" OR NOT CMAKE_OBJCOPY)
    return()
  endif()
  set_property(TARGET ${target} PROPERTY mkbin_dll_exports ON)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(response "${binary_dir}/mkbin/${target}/exports.rsp")
  file(MAKE_DIRECTORY "${binary_dir}/mkbin/${target}")
  add_custom_command(TARGET ${target} PRE_LINK
    COMMAND "${CMAKE_COMMAND}" "-DOBJCOPY=${CMAKE_OBJCOPY}" "-DOBJECTS=$<TARGET_OBJECTS:${target}>"
            "-DOUTPUT=${response}" -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/mkbin_exports.cmake"
    VERBATIM)
  target_link_options(${target} PRIVATE "LINKER:@${response}")
endfunction()

# Takes the names that the array `name` declares for `target`, stopping
# with a message where another array of the target has one of them.
# Each name is a property of its own, found at once however many arrays
# the target has.
function(mkbin_claim_names who target name file)
  mkbin_array_identifiers("${name}" mine)
  foreach(identifier IN LISTS mine)
    get_property(other TARGET ${target} PROPERTY "mkbin_identifier_${identifier}")
    if(NOT "${other}" STREQUAL "")
      message(FATAL_ERROR "${who}: both ${other} and ${file} would declare '${identifier}' in "
        "target ${target}; give one of them another ARRAY_NAME")
    endif()
  endforeach()
  foreach(identifier IN LISTS mine)
    set_property(TARGET ${target} PROPERTY "mkbin_identifier_${identifier}" "${file}")
  endforeach()
endfunction()

macro(mkbin_parse_embedding)
  cmake_parse_arguments(PARSE_ARGV 0 arg "NULL_TERMINATED" "ARRAY_NAME;ALIGN;SECTION;PREFIX" "DEPENDS")
endmacro()

function(mkbin_add_image)
  mkbin_parse_embedding()
  mkbin_embed(mkbin_add_image image)
endfunction()

function(mkbin_add_array)
  mkbin_parse_embedding()
  mkbin_embed(mkbin_add_array array)
endfunction()

# The array that holds the file of the index `index` named `name`: the
# index's name and a digest of the file's, so that a file added or
# removed renames no other.
function(mkbin_index_array index name out)
  string(SHA1 digest "${name}")
  string(SUBSTRING "${digest}" 0 16 digest)
  set(${out} "${index}_${digest}" PARENT_SCOPE)
endfunction()

function(mkbin_add_index)
  cmake_parse_arguments(PARSE_ARGV 0 arg "NULL_TERMINATED;REQUIRE_MATCH"
    "NAME;FOLDER;BASE;ALIGN;SECTION;PREFIX" "FILES;GLOB;EXCLUDE;DEPENDS")
  set(who mkbin_add_index)
  if(arg_KEYWORDS_MISSING_VALUES)
    message(FATAL_ERROR "${who}: ${arg_KEYWORDS_MISSING_VALUES} given without a value")
  endif()
  set(head "${arg_UNPARSED_ARGUMENTS}")
  list(LENGTH head count)
  if(count EQUAL 0 OR count GREATER 2)
    message(FATAL_ERROR "${who}: give the target, PRIVATE or PUBLIC, then NAME and the files")
  endif()
  list(GET head 0 target)
  set(visibility PRIVATE)
  if(count EQUAL 2)
    list(GET head 1 visibility)
  endif()
  mkbin_holding_target(${who} "${target}" "${visibility}" target type)
  if(NOT DEFINED arg_NAME)
    message(FATAL_ERROR "${who}: give the index a NAME")
  endif()
  mkbin_check_array_name(${who} "${arg_NAME}" "give the index another NAME")
  mkbin_claim_names(${who} ${target} "${arg_NAME}" "the index ${arg_NAME}")
  if(NOT DEFINED arg_FILES AND NOT DEFINED arg_FOLDER)
    message(FATAL_ERROR "${who}: give FILES, a FOLDER, or both")
  endif()
  if((DEFINED arg_GLOB OR DEFINED arg_EXCLUDE OR arg_REQUIRE_MATCH) AND NOT DEFINED arg_FOLDER)
    message(FATAL_ERROR "${who}: GLOB, EXCLUDE and REQUIRE_MATCH choose the files of a FOLDER")
  endif()
  set(base "${CMAKE_CURRENT_SOURCE_DIR}")
  if(DEFINED arg_BASE)
    get_filename_component(base "${arg_BASE}" ABSOLUTE)
  endif()

  set(files "")
  foreach(file IN LISTS arg_FILES)
    get_filename_component(file "${file}" ABSOLUTE)
    list(APPEND files "${file}")
  endforeach()
  if(DEFINED arg_FOLDER)
    get_filename_component(folder "${arg_FOLDER}" ABSOLUTE)
    if(NOT IS_DIRECTORY "${folder}")
      message(FATAL_ERROR "${who}: the folder ${folder} does not exist")
    endif()
    set(patterns "${arg_GLOB}")
    if(NOT patterns)
      set(patterns "*")
    endif()
    foreach(pattern IN LISTS patterns)
      # Looked at again at every build, so that a file added or removed
      # reconfigures by itself.
      file(GLOB_RECURSE found CONFIGURE_DEPENDS LIST_DIRECTORIES false "${folder}/${pattern}")
      foreach(regex IN LISTS arg_EXCLUDE)
        list(FILTER found EXCLUDE REGEX "${regex}")
      endforeach()
      if(arg_REQUIRE_MATCH AND NOT found)
        message(FATAL_ERROR "${who}: no file of ${folder} matches '${pattern}'")
      endif()
      list(APPEND files ${found})
    endforeach()
  endif()
  list(REMOVE_DUPLICATES files)

  set(arrays "")
  set(list_text "")
  foreach(file IN LISTS files)
    mkbin_check_file_name(${who} "${file}")
    file(RELATIVE_PATH name "${base}" "${file}")
    if(name MATCHES "^\\.\\./" OR name STREQUAL ".." OR IS_ABSOLUTE "${name}")
      message(FATAL_ERROR "${who}: ${file} is not below the base folder ${base}; give BASE")
    endif()
    if(DEFINED "mkbin_index_name ${name}")
      message(FATAL_ERROR "${who}: two files have the name '${name}' in the index ${arg_NAME}")
    endif()
    set("mkbin_index_name ${name}" ON)
    mkbin_index_array(${arg_NAME} "${name}" array)
    list(APPEND arrays "${array}")
    string(APPEND list_text "${array} ${name}\n")
  endforeach()

  if(NOT DEFINED arg_PREFIX)
    set(arg_PREFIX mkbin)
  endif()
  mkbin_check_prefix(${who} "${arg_PREFIX}")
  mkbin_source_extension(${who} extension)
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  set(index_dir "${CMAKE_CURRENT_BINARY_DIR}/mkbin/${target}/${arg_NAME}")
  set(config_dir "${index_dir}")
  if(multi_config)
    set(config_dir "${index_dir}/$<CONFIG>")
  endif()
  set(mkbin_index_dir "${index_dir}")
  set(mkbin_index_include_dir "${config_dir}/include")
  set(mkbin_index_arrays "${arrays}")
  if(files)
    set(arg_UNPARSED_ARGUMENTS ${target} ${visibility} ${files})
    mkbin_embed(${who} array)
  endif()

  # The index itself: its list, written only when it changes, then the
  # header and the source that mkhdr makes of it.
  set(list "${index_dir}/${arg_NAME}.list")
  file(CONFIGURE OUTPUT "${list}" CONTENT "${list_text}" @ONLY)
  set(header "${mkbin_index_include_dir}/${arg_PREFIX}/${arg_NAME}.h")
  set(source "${config_dir}/${arg_NAME}.index.${extension}")
  mkbin_step_programs(mkbin mkarr mkhdr tools)
  if(tools)
    add_dependencies(${target} ${tools})
  endif()
  # Hidden, or exported by name from a Windows DLL, as the arrays are.
  mkbin_exports_by_name(${target} ${type} ${visibility} dll_export)
  set(seen "")
  if(dll_export)
    set(seen --dll-export)
  elseif(NOT visibility STREQUAL "PUBLIC")
    set(seen --private)
  endif()
  add_custom_command(
    OUTPUT "${header}" "${source}"
    COMMAND "${mkhdr}" --index --prefix "${arg_PREFIX}" ${seen} -- "${arg_NAME}" "${list}" "${header}"
            "${source}"
    DEPENDS "${list}" ${mkhdr}
    COMMENT "Indexing ${arg_NAME}"
    VERBATIM)
  set_source_files_properties("${header}" TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  get_property(shipped_include_dir GLOBAL PROPERTY mkbin_shipped_include_dir)
  target_sources(${target} PRIVATE "${source}" "${header}")
  target_include_directories(${target} ${visibility} "$<BUILD_INTERFACE:${mkbin_index_include_dir}>"
                             "$<BUILD_INTERFACE:${shipped_include_dir}>")
endfunction()

cmake_policy(POP)
