# Shared part of the toolchain files for Debian's cross compilers: set
# mkbin_triple, then include this. The tests of the cross build run through
# CMAKE_CROSSCOMPILING_EMULATOR: the target's qemu-user program with the
# cross sysroot, or, where the build host's kernel runs the target's
# programs itself (i686 on x86-64), the sysroot's own dynamic loader.
set(CMAKE_SYSTEM_NAME Linux)
set(sysroot /usr/${mkbin_triple})

find_program(CMAKE_C_COMPILER NAMES ${mkbin_triple}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${mkbin_triple}-g++ REQUIRED)
set(CMAKE_FIND_ROOT_PATH ${sysroot})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages are looked for in the sysroot first, then on the build host,
# where packages of host programs and CMake code (such as mkbin's) live.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

if(mkbin_loader)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${sysroot}/lib/${mkbin_loader} --library-path ${sysroot}/lib)
else()
  find_program(mkbin_qemu NAMES qemu-${mkbin_qemu_arch} qemu-${mkbin_qemu_arch}-static REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${mkbin_qemu} -L ${sysroot})
endif()
