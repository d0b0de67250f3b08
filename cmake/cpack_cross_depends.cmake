# Read by CPack in a cross build, before it packs: the package's dependencies from the program's
# dynamic section, as dpkg-shlibdeps would find them on the target. The program links only the
# C library (with its maths library and dynamic loader) shared; the version it needs is the
# newest GLIBC_ symbol version it uses.
if(CPACK_GENERATOR STREQUAL "DEB")
  execute_process(COMMAND ${CPACK_NODEAPP_OBJDUMP} -p -T ${CPACK_NODEAPP_PROGRAM}
    OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${dynamic}")
  foreach(library ${needed})
    if(NOT library MATCHES "NEEDED +((libc|libm)\\.so\\.6|ld-linux[-a-z0-9]*\\.so\\.[0-9])$")
      message(FATAL_ERROR "${CPACK_NODEAPP_PROGRAM}: no Debian package known for ${library}")
    endif()
  endforeach()
  string(REGEX MATCHALL "GLIBC_2\\.[0-9]+" versions "${dynamic}")
  set(newest 2.0)
  foreach(version ${versions})
    string(REPLACE "GLIBC_" "" version ${version})
    if(version VERSION_GREATER newest)
      set(newest ${version})
    endif()
  endforeach()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${newest})")
endif()
