# Code generation that hardens the program against attacks on its stack and
# its control flow, for every build but a debug or a sanitizer build, where
# the compiler takes it: -fstack-clash-protection (the stack grows a page at
# a time, never past its guard page) and -fcf-protection (indirect branch
# tracking and shadow stack marks for CET). A distribution's own flags
# (dpkg-buildflags) add the rest: _FORTIFY_SOURCE, the stack protector,
# RELRO and -z now.
option(VORNAPP_HARDENING "Build with -fstack-clash-protection and -fcf-protection where the compiler takes them" ON)

if(VORNAPP_HARDENING AND NOT WIN32 AND NOT VORNAPP_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  include(CheckCCompilerFlag)
  include(CheckCXXCompilerFlag)
  include(CheckLinkerFlag)
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "VORNAPP_TAKES${flag}" id)
    check_c_compiler_flag(${flag} C_${id})
    check_cxx_compiler_flag(${flag} CXX_${id})
    if(C_${id} AND CXX_${id})
      add_compile_options(${flag})
    endif()
  endforeach()
  # The linker marks a program for CET only when every object in it is
  # marked, and the C library's own start files (crt1.o, crti.o, crtn.o) are
  # not on every system (Debian 12's are not), although all of the program's
  # code is built for it: the program is marked as its own code is.
  if(CXX_VORNAPP_TAKES_fcf_protection)
    check_linker_flag(CXX "-Wl,-z,ibt,-z,shstk" VORNAPP_LINKER_TAKES_CET_MARKS)
    if(VORNAPP_LINKER_TAKES_CET_MARKS)
      add_link_options("LINKER:-z,ibt,-z,shstk")
    endif()
  endif()
endif()
