# vornapp.exe of the Windows build run under Wine in a pseudo-terminal, seen
# through libvterm like the Linux program (Wine draws its console into the
# terminal it runs in). A Linux program, built on demand and run only by the
# test script's windows stage (scripts/test.sh), which names the exe, Wine
# and the prefix in VORNAPP_WINDOWS_EXE, VORNAPP_WINE and WINEPREFIX: the
# Linux tests never need Wine.
include(${CMAKE_SOURCE_DIR}/tests/e2e/harness.cmake)
file(GLOB WINE_E2E_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(test_wine_e2e EXCLUDE_FROM_ALL ${WINE_E2E_SOURCES})
target_include_directories(test_wine_e2e PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e)
target_link_libraries(test_wine_e2e PRIVATE bbs_harness pty_harness GTest::gtest GTest::gtest_main)
