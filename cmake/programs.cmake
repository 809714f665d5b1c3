# How mkbin and mkarr are compiled and linked: hardened as distributions
# build, and linked statically where the toolchain can, since a build that
# embeds many small files starts the programs once for each.
include(CheckCXXSourceCompiles)
include(CMakePushCheckState)
# The checks' settings stay within this file.
cmake_push_check_state(RESET)

# Compile options for the programs' code, and link options for the two
# programs alone: the unit tests link the same code dynamically.
add_library(mkbin_code_options INTERFACE)
add_library(mkbin_link_options INTERFACE)

set(mkbin_probe "#include <cstdio>\nint main() { return std::puts(\"\") < 0; }")
function(mkbin_check_link result)
  set(CMAKE_REQUIRED_LINK_OPTIONS ${ARGN})
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("${mkbin_probe}" ${result})
endfunction()

# A probe that the stack protector instruments and fortify checks, so that
# a toolchain whose libraries lack their runtime (mingw-w64 without libssp)
# is found out.
set(mkbin_hardening_probe "#include <cstdio>
#include <cstring>
int main(int argc, char **argv)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, \"%s\", argv[0]);
    std::memcpy(buffer, argv[0], static_cast<std::size_t>(argc));
    return buffer[1];
}")
if(MKBIN_HARDEN AND NOT MSVC)
  set(CMAKE_REQUIRED_QUIET ON)
  set(CMAKE_REQUIRED_FLAGS "-O2 -fstack-protector-strong")
  check_cxx_source_compiles("${mkbin_hardening_probe}" MKBIN_HAS_STACK_PROTECTOR)
  if(MKBIN_HAS_STACK_PROTECTOR)
    # At the link too, where some toolchains (mingw-w64) add its library.
    target_compile_options(mkbin_code_options INTERFACE -fstack-protector-strong)
    target_link_options(mkbin_link_options INTERFACE -fstack-protector-strong)
  endif()
  # Fortify needs the optimiser, and a build may set its own level.
  set(CMAKE_REQUIRED_FLAGS "-O2 -D_FORTIFY_SOURCE=2")
  check_cxx_source_compiles("${mkbin_hardening_probe}" MKBIN_HAS_FORTIFY)
  unset(CMAKE_REQUIRED_FLAGS)
  if(MKBIN_HAS_FORTIFY AND NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    target_compile_definitions(mkbin_code_options INTERFACE
      $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  endif()
  mkbin_check_link(MKBIN_HAS_RELRO -Wl,-z,relro,-z,now)
  if(MKBIN_HAS_RELRO)
    target_link_options(mkbin_link_options INTERFACE -Wl,-z,relro,-z,now)
  endif()
endif()

# The sanitizers' runtimes work only in programs linked dynamically, though
# a static link of them may succeed.
set(MKBIN_LINKAGE "dynamic")
if(MKBIN_STATIC AND MINGW)
  # One self-contained .exe each: no mingw runtime DLLs to ship beside it.
  mkbin_check_link(MKBIN_HAS_STATIC -static -static-libgcc -static-libstdc++)
  if(MKBIN_HAS_STATIC)
    set(MKBIN_LINKAGE "static")
    target_link_options(mkbin_link_options INTERFACE -static -static-libgcc -static-libstdc++)
  endif()
elseif(MKBIN_STATIC AND NOT WIN32 AND NOT APPLE AND
   NOT "${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}" MATCHES "-fsanitize")
  mkbin_check_link(MKBIN_HAS_STATIC_PIE -static-pie)
  if(MKBIN_HAS_STATIC_PIE)
    set(MKBIN_LINKAGE "static-pie")
    target_compile_options(mkbin_code_options INTERFACE -fPIE)
    target_link_options(mkbin_link_options INTERFACE -static-pie)
  else()
    mkbin_check_link(MKBIN_HAS_STATIC -static)
    if(MKBIN_HAS_STATIC)
      set(MKBIN_LINKAGE "static")
      target_link_options(mkbin_link_options INTERFACE -static)
    endif()
  endif()
endif()
cmake_pop_check_state()
message(STATUS "mkbin and mkarr are linked: ${MKBIN_LINKAGE}")

# The programs carry no .comment section (the compilers' and libraries'
# version notes), which a package need not ship.
function(mkbin_drop_comment target)
  if(CMAKE_OBJCOPY AND NOT WIN32 AND NOT APPLE)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${target}> VERBATIM)
  endif()
endfunction()
