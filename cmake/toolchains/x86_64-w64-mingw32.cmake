# Windows (x86-64) from Debian's MinGW-w64 cross compiler (package g++-mingw-w64-x86-64):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake
# The POSIX-threads flavour of the compiler, whose C++ library has std::thread and std::mutex;
# the program links statically, so its threads library needs no DLL either.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(NODEAPP_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NODEAPP_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NODEAPP_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${NODEAPP_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${NODEAPP_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_STRIP /usr/bin/${NODEAPP_MINGW_PREFIX}-strip)
