# Big-endian 64-bit Linux (IBM Z) with Debian's g++-s390x-linux-gnu; the
# programs and tests run under qemu-s390x:
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(mkbin_triple s390x-linux-gnu)
set(mkbin_qemu_arch s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
