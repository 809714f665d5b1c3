# 32-bit x86 Linux with Debian's g++-i686-linux-gnu; the programs and tests
# run directly on an x86-64 kernel, through the cross sysroot's loader:
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(mkbin_triple i686-linux-gnu)
set(mkbin_loader ld-linux.so.2)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
