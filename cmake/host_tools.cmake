# Cross-compiled from source, the programs this tree builds run on the
# target, not on the build host, so the CMake functions need programs built
# for the build host: MKBIN_HOST_MKBIN and MKBIN_HOST_MKARR when given
# (installed host programs), else this tree built once more for the host,
# with the host's own compiler.

include("${CMAKE_CURRENT_LIST_DIR}/consumer/mkbin_functions.cmake")
mkbin_check_host_programs()

if(NOT CMAKE_CROSSCOMPILING OR (MKBIN_HOST_MKBIN AND MKBIN_HOST_MKARR))
  return()
endif()

if(NOT MKBIN_HOST_CXX)
  find_program(mkbin_host_cxx NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH)
  set(MKBIN_HOST_CXX "${mkbin_host_cxx}")
endif()
if(NOT MKBIN_HOST_CXX)
  message(FATAL_ERROR
    "mkbin: this is a cross build, and the build host has no C++ compiler (c++, g++ or "
    "clang++) to build mkbin and mkarr for itself. Set MKBIN_HOST_MKBIN and "
    "MKBIN_HOST_MKARR to mkbin and mkarr installed on the build host, or set "
    "MKBIN_HOST_CXX to its C++ compiler.")
endif()

include(ExternalProject)
set(host_dir ${PROJECT_BINARY_DIR}/host-tools)
set(host_suffix "")
if(CMAKE_HOST_WIN32)
  set(host_suffix ".exe")
endif()
get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
set(host_programs ${host_dir}/mkbin${host_suffix} ${host_dir}/mkarr${host_suffix}
    ${host_dir}/mkhdr${host_suffix})
set(host_build ${CMAKE_COMMAND} --build <BINARY_DIR> --target mkbin mkarr mkhdr)
if(CMAKE_GENERATOR MATCHES "Makefiles")
  # $(MAKE) takes part in the parent's jobserver, so that -j reaches it.
  set(host_build $(MAKE) mkbin mkarr mkhdr)
endif()
if(multi_config)
  set(host_programs ${host_dir}/Release/mkbin${host_suffix} ${host_dir}/Release/mkarr${host_suffix}
      ${host_dir}/Release/mkhdr${host_suffix})
  list(APPEND host_build --config Release)
endif()
ExternalProject_Add(mkbin_host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${host_dir}
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${MKBIN_HOST_CXX} -DCMAKE_BUILD_TYPE=Release
             -DMKBIN_TESTS=OFF -DMKBIN_EXAMPLE=OFF -DMKBIN_ANALYZE=OFF
             -DMKBIN_INSTALL=OFF -DMKBIN_PACKAGE=OFF
  BUILD_COMMAND ${host_build}
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${host_programs})
# Built again when a source of the programs changes, and only then, so
# that a build with nothing changed does nothing.
file(GLOB host_headers ${PROJECT_SOURCE_DIR}/common/*.h ${PROJECT_SOURCE_DIR}/mkbin/*.h
     ${PROJECT_SOURCE_DIR}/mkarr/*.h ${PROJECT_SOURCE_DIR}/mkhdr/*.h)
ExternalProject_Add_StepDependencies(mkbin_host_tools build ${mkbin_program_sources} ${host_headers}
  ${PROJECT_SOURCE_DIR}/CMakeLists.txt ${PROJECT_SOURCE_DIR}/cmake/programs.cmake)
set_property(GLOBAL PROPERTY mkbin_host_programs ${host_programs})
message(STATUS "mkbin: a cross build; the functions run mkbin and mkarr built for the host in ${host_dir}")
