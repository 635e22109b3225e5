# The pty harness: a program in a pseudo-terminal seen through libvterm.
# Used by the end-to-end tests and by the benchmarks.
if(NOT TARGET pty_harness)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)
  add_library(pty_harness STATIC
    ${CMAKE_CURRENT_LIST_DIR}/pty_terminal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vornapp_session.cpp)
  target_include_directories(pty_harness PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(pty_harness PUBLIC PkgConfig::VTERM util)
  target_compile_definitions(pty_harness PRIVATE VORNAPP_PATH="$<TARGET_FILE:vornapp>")
  add_dependencies(pty_harness vornapp)
endif()

# A BBS caller's terminal on a socket or pipes, for the door tests and the
# link's benchmark.
if(NOT TARGET bbs_harness)
  add_library(bbs_harness STATIC
    ${CMAKE_CURRENT_LIST_DIR}/bbs_client.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bbs_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../console/ansi_model_terminal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../../src/console/cp437.cpp)
  # The terminal is the tests' one model of a BBS terminal (tests/console).
  target_include_directories(bbs_harness PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../console
                             ${CMAKE_CURRENT_LIST_DIR}/../../src)
  target_link_libraries(bbs_harness PUBLIC pty_harness)
endif()
