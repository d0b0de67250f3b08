# The hardening Debian's packages get, in every build a user makes: stack protector, fortified
# C library calls, a position-independent executable, read-only relocations bound at start, stack
# clash protection and, on x86, control-flow protection. Each flag only where the compiler or
# linker takes it, so another compiler still builds.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)

option(NODEAPP_HARDEN "Build with the hardening flags of Debian's packages" ON)

if(NODEAPP_HARDEN AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # Position independent, so the program loads at a random address; everything is compiled
  # for an executable (-fPIE, not a library's -fPIC). A fully static program stays as it was.
  if(NOT NODEAPP_STATIC)
    check_cxx_compiler_flag(-fPIE NODEAPP_HAS_FPIE)
    check_linker_flag(CXX -pie NODEAPP_HAS_PIE)
    if(NODEAPP_HAS_FPIE AND NODEAPP_HAS_PIE)
      add_compile_options(-fPIE)
      add_link_options(-pie)
    endif()
  endif()

  set(nodeapp_hardening_flags -fstack-protector-strong)
  # Windows probes the stack itself (a guard page, __chkstk for large frames); MinGW-w64's GCC 12
  # fails on this flag with Windows' unwind tables.
  if(NOT WIN32)
    list(APPEND nodeapp_hardening_flags -fstack-clash-protection)
  endif()
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
    list(APPEND nodeapp_hardening_flags -fcf-protection)
  endif()
  foreach(flag ${nodeapp_hardening_flags})
    string(MAKE_C_IDENTIFIER "NODEAPP_HAS${flag}" var)
    check_cxx_compiler_flag(${flag} ${var})
    if(${var})
      add_compile_options(${flag})
      # MinGW-w64 keeps the stack protector's (and fortify's) checks in libssp, which the
      # compiler links when it sees the flag.
      if(WIN32)
        add_link_options(${flag})
      endif()
    endif()
  endforeach()

  # _FORTIFY_SOURCE needs optimisation (without it glibc warns), and is left alone where the
  # flags (Debian's, or a compiler that sets it itself) already define it. The sanitizers check
  # the same calls more closely.
  check_cxx_source_compiles("
    #ifdef _FORTIFY_SOURCE
    #error defined
    #endif
    int main() { return 0; }" NODEAPP_FORTIFY_UNSET)
  if(NODEAPP_FORTIFY_UNSET AND NOT NODEAPP_SANITIZE)
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  endif()

  check_linker_flag(CXX "LINKER:-z,relro,-z,now" NODEAPP_HAS_RELRO_NOW)
  if(NODEAPP_HAS_RELRO_NOW)
    add_link_options("LINKER:-z,relro,-z,now")
  endif()
endif()
