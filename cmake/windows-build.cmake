# What the Windows build (cmake/windows-mingw64.cmake) changes in the tree:
# no benchmarks, tools or fuzzing (they need Linux), and the test programs
# run under Wine in a prefix of this build directory's own, made once.
set(VORNAPP_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)
set(VORNAPP_FUZZ OFF CACHE BOOL "Build the fuzz targets" FORCE)
set(VORNAPP_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix the tests run in")
if(VORNAPP_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${VORNAPP_WINEPREFIX} WINEDEBUG=-all ${VORNAPP_WINE})
endif()
