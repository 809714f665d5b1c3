# Runs clang-tidy over SOURCES ("|" between them) with the compile database
# of BUILD_DIR, and passes on what it finds; the counts of warnings it
# suppressed in system headers ("68206 warnings generated.") are not news.
cmake_policy(VERSION 3.20)
string(REPLACE "|" ";" sources "${SOURCES}")
execute_process(COMMAND "${CLANG_TIDY}" --quiet -p "${BUILD_DIR}" ${sources}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
foreach(stream out err)
  string(REGEX REPLACE "[0-9]+ warnings? (and [0-9]+ errors? )?generated\\.\n?" "" ${stream}
         "${${stream}}")
  string(STRIP "${${stream}}" ${stream})
  if(NOT ${stream} STREQUAL "")
    message("${${stream}}")
  endif()
endforeach()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "analyze: clang-tidy found something")
endif()
