# arm64 (64-bit Raspberry Pi OS, Debian arm64): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(NODEAPP_CROSS_TRIPLE aarch64-linux-gnu)
set(NODEAPP_QEMU_CPU aarch64)
set(NODEAPP_DEBIAN_ARCH arm64)
set(NODEAPP_CROSS_LOADER ld-linux-aarch64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
