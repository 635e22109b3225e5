# Code generation that hardens the program against attacks on its stack and
# its control flow, for every build but a debug or a sanitizer build, where
# the compiler takes it: -fstack-clash-protection (the stack grows a page at
# a time, never past its guard page) and -fcf-protection (indirect branch
# tracking and shadow stack code for CET). A distribution's own flags
# (dpkg-buildflags) add the rest: _FORTIFY_SOURCE, the stack protector,
# RELRO and -z now.
option(VORNAPP_HARDENING "Build with -fstack-clash-protection and -fcf-protection where the compiler takes them" ON)

if(VORNAPP_HARDENING AND NOT WIN32 AND NOT VORNAPP_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  include(CheckCCompilerFlag)
  include(CheckCXXCompilerFlag)
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "VORNAPP_TAKES${flag}" id)
    check_c_compiler_flag(${flag} C_${id})
    check_cxx_compiler_flag(${flag} CXX_${id})
    if(C_${id} AND CXX_${id})
      add_compile_options(${flag})
    endif()
  endforeach()
  # The linker marks the program for CET (IBT, SHSTK) only when every object
  # in it is marked, the C library's start files included; where they are
  # not (Debian 12's crt1.o, crti.o and crtn.o), the program stays unmarked
  # although its own code is built for it. It is not marked by force
  # (-z ibt -z shstk): that would claim a protection the program lacks.
endif()
