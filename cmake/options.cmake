# Every setting of this build, in one place. Most are on by default only
# when this is the project being built (mkbin_top_level): taken in by
# another project, the tree gives the programs and the functions alone.

# A cross build for Windows is checked by tests/windows_test.sh under wine;
# the tests themselves run the Linux way.
set(mkbin_tests_default ${mkbin_top_level})
if(CMAKE_CROSSCOMPILING AND WIN32)
  set(mkbin_tests_default OFF)
endif()
option(MKBIN_TESTS "Build and register the tests (needs GoogleTest)" ${mkbin_tests_default})
set(MKBIN_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest's sources, built where find_package(GTest) finds none for the target")
option(MKBIN_DEEP_TESTS "Also register the sanitizer build and short fuzz runs as tests (label deep)" OFF)
set(MKBIN_FUZZ_SECONDS 20 CACHE STRING "How long each fuzz target runs as a deep test")
option(MKBIN_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
option(MKBIN_EXAMPLE "The mkbin_example target: the chain on the bundled load file" ${mkbin_top_level})
option(MKBIN_ANALYZE "The mkbin_analyze target: clang-tidy and cppcheck" ${mkbin_top_level})
option(MKBIN_BENCH "The benchmark's floor program, linked as the programs are" OFF)
option(MKBIN_INSTALL "Install rules and the CMake package" ${mkbin_top_level})
option(MKBIN_PACKAGE "CPack packages (.tar.gz, .deb)" ${mkbin_top_level})
set(MKBIN_PACKAGE_CONTACT "mkbin developers" CACHE STRING
    "Maintainer of the packages, as \"Name <address>\"")

# The tests of a Linux cross build run the programs through the target's
# emulator, which for i686 is the sysroot's own dynamic loader: there, as
# the project being built, they are linked against the sysroot's libraries.
set(mkbin_static_default ON)
if(mkbin_top_level AND CMAKE_CROSSCOMPILING AND NOT WIN32)
  set(mkbin_static_default OFF)
endif()
option(MKBIN_STATIC "Link mkbin and mkarr statically where the toolchain can" ${mkbin_static_default})
option(MKBIN_HARDEN "Build mkbin and mkarr hardened (stack protector, fortify, full RELRO)" ON)

# Programs of the build host for the functions of a cross build.
set(MKBIN_HOST_MKBIN "" CACHE FILEPATH "mkbin for the build host, used by the functions in a cross build")
set(MKBIN_HOST_MKARR "" CACHE FILEPATH "mkarr for the build host, used by the functions in a cross build")
set(MKBIN_HOST_CXX "" CACHE FILEPATH "The build host's C++ compiler, for mkbin and mkarr of a cross build")
