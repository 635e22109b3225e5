# The core on Windows: the file access through the Windows API in place of
# the POSIX one, and no terminal library (its key decoding is the terminal
# console's business).
# The door's set-up works on POSIX descriptors: Windows has its own, and
# the ANSI-BBS link's transport is the Windows one (console/posix is not in
# the core here).
list(REMOVE_ITEM VORN_CORE_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/appfile/checked_file.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/console/key_decoder.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/door/door_system.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/netmail/netmail_files.cpp)
file(GLOB VORN_CORE_WINDOWS_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/appfile/windows/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/door/windows/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/netmail/windows/*.cpp)
list(APPEND VORN_CORE_SOURCES ${VORN_CORE_WINDOWS_SOURCES}
  ${CMAKE_CURRENT_SOURCE_DIR}/console/windows/windows_link_transport.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/console/windows/windows_clock.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/console/windows/windows_control_events.cpp)
