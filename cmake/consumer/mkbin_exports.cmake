# Before a Windows DLL that holds PUBLIC arrays is linked: each such array
# is exported by name, and the GNU linker then exports nothing it is not
# told to, where without them it would export every symbol. A DLL whose
# own objects export nothing by name keeps that: the response file OUTPUT,
# which the link reads, then says --export-all-symbols (PRIVATE arrays
# are left out of it all the same).
#   cmake -DOBJCOPY=<objcopy> -DOBJECTS=<objects> -DOUTPUT=<file> -P mkbin_exports.cmake
cmake_policy(VERSION 3.20)
set(own_exports OFF)
set(directives "${OUTPUT}.drectve")
foreach(object IN LISTS OBJECTS)
  file(REMOVE "${directives}")
  execute_process(COMMAND "${OBJCOPY}" -O binary --only-section=.drectve "${object}" "${directives}"
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0 AND EXISTS "${directives}")
    file(READ "${directives}" text)
    string(REGEX MATCHALL "-export:[^ ]+" exports "${text}")
    foreach(export IN LISTS exports)
      if(NOT export MATCHES "^-export:\"?mkbin_")
        set(own_exports ON)
      endif()
    endforeach()
  endif()
endforeach()
file(REMOVE "${directives}")
if(own_exports)
  set(text "")
else()
  set(text "--export-all-symbols\n")
endif()
# Written only when it changes, so that the DLL is not linked again for it.
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text OR NOT EXISTS "${OUTPUT}")
  file(WRITE "${OUTPUT}" "${text}")
endif()
