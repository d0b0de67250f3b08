# armhf (32-bit Raspberry Pi OS, Debian armhf): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(NODEAPP_CROSS_TRIPLE arm-linux-gnueabihf)
set(NODEAPP_QEMU_CPU arm)
set(NODEAPP_DEBIAN_ARCH armhf)
set(NODEAPP_CROSS_LOADER ld-linux-armhf.so.3)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
