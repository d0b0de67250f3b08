# Shared part of the Linux cross toolchain files: Debian's cross compiler for the triple in
# NODEAPP_CROSS_TRIPLE (g++-TRIPLE), the target's libraries under /usr/TRIPLE, and the tests run
# through qemu-user (Debian's qemu-user), so no binfmt registration is needed. qemu starts the
# target's dynamic loader (NODEAPP_CROSS_LOADER) on the program rather than taking /usr/TRIPLE
# as the root with -L: that would show the tests that folder's contents in place of the real
# root directory's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${NODEAPP_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${NODEAPP_CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${NODEAPP_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${NODEAPP_QEMU_CPU}
  /usr/${NODEAPP_CROSS_TRIPLE}/lib/${NODEAPP_CROSS_LOADER} --library-path /usr/${NODEAPP_CROSS_TRIPLE}/lib)
