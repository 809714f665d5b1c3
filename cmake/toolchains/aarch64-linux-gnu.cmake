# 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu; the programs and
# tests run under qemu-aarch64:
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(mkbin_triple aarch64-linux-gnu)
set(mkbin_qemu_arch aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
