# Initial cache for the build that make install installs (the Debian
# package is built by debian/rules):  cmake -C cmake/dist.cmake -S . -B build-dist
# A Release build of the program alone, with no tests, benchmarks or fuzz
# targets, warnings left as warnings, and Debian's hardening flags when
# dpkg-buildflags is there: _FORTIFY_SOURCE, the stack protector, and a
# read-only relocation table bound at start-up (RELRO, -z now). A packager's
# DEB_BUILD_MAINT_OPTIONS and DEB_<FLAGS>_APPEND reach dpkg-buildflags as usual.
set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
set(VORNAPP_TESTS OFF CACHE BOOL "Build the tests" FORCE)
set(VORNAPP_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)
set(VORNAPP_FUZZ OFF CACHE BOOL "Build the fuzz targets" FORCE)
set(VORNAPP_WERROR OFF CACHE BOOL "Treat warnings as errors" FORCE)
set(VORNAPP_SANITIZE "" CACHE STRING "Sanitizers to build with" FORCE)

find_program(VORNAPP_DPKG_BUILDFLAGS dpkg-buildflags)
if(VORNAPP_DPKG_BUILDFLAGS)
  if(NOT DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
    set(ENV{DEB_BUILD_MAINT_OPTIONS} "hardening=+all")
  endif()
  # dpkg-buildflags maps the directory it runs in to "." in debug paths.
  get_filename_component(source_dir ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
  foreach(name CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${VORNAPP_DPKG_BUILDFLAGS} --get ${name}
                    WORKING_DIRECTORY ${source_dir}
                    OUTPUT_VARIABLE ${name} OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${name} failed")
    endif()
  endforeach()
  # The build directory too, so that the program's bytes (its build ID) do
  # not depend on where it was built.
  set(build_map "-ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
  set(CMAKE_C_FLAGS "${CPPFLAGS} ${CFLAGS} ${build_map}" CACHE STRING "C flags" FORCE)
  set(CMAKE_CXX_FLAGS "${CPPFLAGS} ${CXXFLAGS} ${build_map}" CACHE STRING "C++ flags" FORCE)
  set(CMAKE_EXE_LINKER_FLAGS "${LDFLAGS}" CACHE STRING "Linker flags" FORCE)
else()
  message(WARNING "dpkg-buildflags (package dpkg-dev) is missing: "
                  "building without Debian's hardening flags")
endif()

set(CMAKE_STRIP ${CMAKE_CURRENT_LIST_DIR}/strip.sh CACHE FILEPATH "Strip program" FORCE)
