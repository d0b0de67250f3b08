# i386 (32-bit PC, Debian i386): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(NODEAPP_CROSS_TRIPLE i686-linux-gnu)
set(NODEAPP_QEMU_CPU i386)
set(NODEAPP_DEBIAN_ARCH i386)
set(NODEAPP_CROSS_LOADER ld-linux.so.2)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
