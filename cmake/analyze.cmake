# `analyze`: clang-tidy and cppcheck over the programs' code; fails on any
# finding. Needs the compile database, which this build always writes.
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

find_program(CLANG_TIDY_EXE NAMES clang-tidy clang-tidy-14)
find_program(CPPCHECK_EXE NAMES cppcheck)

set(analyzed_sources ${mkbin_program_sources})

set(analyze_commands)
if(CLANG_TIDY_EXE)
  string(REPLACE ";" "|" analyzed_list "${analyzed_sources}")
  list(APPEND analyze_commands
    COMMAND ${CMAKE_COMMAND} -DCLANG_TIDY=${CLANG_TIDY_EXE} -DBUILD_DIR=${PROJECT_BINARY_DIR}
            -DSOURCES=${analyzed_list} -P ${CMAKE_CURRENT_LIST_DIR}/scripts/analyze_run.cmake)
endif()
if(CPPCHECK_EXE)
  list(APPEND analyze_commands
    COMMAND ${CPPCHECK_EXE} --quiet --error-exitcode=1 --std=c++17 --language=c++
            --enable=warning,style,performance,portability --inline-suppr
            --suppress=missingIncludeSystem
            -I ${PROJECT_SOURCE_DIR}/common -I ${PROJECT_SOURCE_DIR}/mkbin
            -I ${PROJECT_SOURCE_DIR}/mkarr -I ${PROJECT_SOURCE_DIR}/mkhdr ${analyzed_sources})
endif()
if(NOT analyze_commands)
  list(APPEND analyze_commands
    COMMAND ${CMAKE_COMMAND} -E echo "analyze: neither clang-tidy nor cppcheck found"
    COMMAND ${CMAKE_COMMAND} -E false)
endif()
if(analyze_commands)
  list(APPEND analyze_commands
    COMMAND ${CMAKE_COMMAND} -E echo "analyze: nothing found")
endif()
add_custom_target(mkbin_analyze ${analyze_commands}
  COMMENT "analyze: clang-tidy and cppcheck over the programs" VERBATIM)
