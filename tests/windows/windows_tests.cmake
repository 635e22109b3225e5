# The unit tests cross-built for Windows, run under Wine. GoogleTest is built
# here from Debian's source package (libgtest-dev installs it in
# /usr/src/googletest): the installed libraries are Linux ones.
set(VORNAPP_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
# GoogleTest's own code is not held to this project's warnings.
get_directory_property(saved_compile_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
add_subdirectory(${VORNAPP_GOOGLETEST_SOURCE} ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${saved_compile_options}")
include(GoogleTest)

# The same programs as on Linux, less what tests Linux-only parts (the
# terminal library's keys, the speaker) or needs POSIX to set up a failure;
# the Windows pieces have tests of their own here. The drop files read from
# disk, the DOOR32.SYS socket check and the ANSI-BBS link's typical run on model terminals are tested on Linux
# (their set-up needs POSIX).
set(windows_skipped
  console/terminal_keys_test.cpp
  console/speaker_quiet_test.cpp
  console/speaker_timeline_test.cpp
  appfile/save_failure_test.cpp
  appfile/save_lock_test.cpp
  appfile/save_kill_test.cpp
  appfile/save_after_rename_test.cpp
  appfile/file_calls.cpp
  door/door32_file_test.cpp
  door/drop_file_test.cpp
  door/door_log_write_test.cpp
  door/door_folder_test.cpp
  console/ansi_typical_run_test.cpp
  netmail/serial_processes_test.cpp
  netmail/netmail_files_test.cpp)
foreach(dir console ui answers appfile netmail door screens app windows)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  foreach(skipped ${windows_skipped})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${skipped})
  endforeach()
  if(sources)
    add_executable(test_${dir} ${sources})
    target_link_libraries(test_${dir} PRIVATE console_headless vorncore console_headless
                          gtest gtest_main gmock)
    target_include_directories(test_${dir} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    gtest_discover_tests(test_${dir} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS windows)
  endif()
endforeach()
target_link_libraries(test_windows PRIVATE console_windows)
# The door's link tests have a model of the caller's terminal answer the link.
target_sources(test_door PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/console/ansi_model_terminal.cpp)
# The speaker's timeline is the same plain code on Windows.
target_link_libraries(test_console PRIVATE console_windows)

