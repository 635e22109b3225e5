# The Windows console: the screen, keys, colours and tones through the
# console API and the wave output; vornapp.exe on top of it.
file(GLOB VORN_WINDOWS_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
# The link's transport, the clock and the control events are in the core
# (windows_core.cmake).
list(REMOVE_ITEM VORN_WINDOWS_SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows_link_transport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windows_clock.cpp ${CMAKE_CURRENT_LIST_DIR}/windows_control_events.cpp)
# The tone's timing is the same as on Linux: the timeline is plain code.
list(APPEND VORN_WINDOWS_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/console/speaker/tone_timeline.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/console/speaker/output_start.cpp)
add_library(console_windows STATIC ${VORN_WINDOWS_SOURCES})
target_link_libraries(console_windows PUBLIC vorncore winmm ws2_32)
# The door's set-up and the link's transport in the core use Winsock and
# the multimedia timer.
target_link_libraries(vorncore PUBLIC ws2_32 winmm)

# vornapp.exe at the top of the build directory, without its symbols: one
# file that needs only the DLLs Windows has (everything else is static).
add_executable(vornapp ${VORN_ENTRY_SOURCES})
target_link_libraries(vornapp PRIVATE vorncore console_windows vorncore)
target_link_options(vornapp PRIVATE -s)
set_target_properties(vornapp PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
install(TARGETS vornapp RUNTIME DESTINATION bin)

# The zip for Windows users: the program, the README and the guides in docs/
# as text with CR LF and the licence where the tree has one.
file(GLOB VORNAPP_GUIDES ${CMAKE_SOURCE_DIR}/docs/*.md)
set(VORNAPP_ZIP ${CMAKE_BINARY_DIR}/vornapp-${PROJECT_VERSION}-windows-x64.zip)
add_custom_command(
  OUTPUT ${VORNAPP_ZIP}
  COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:vornapp> -DSOURCE=${CMAKE_SOURCE_DIR}
          -DSTAGE=${CMAKE_BINARY_DIR}/zip -DZIP=${VORNAPP_ZIP}
          -P ${CMAKE_SOURCE_DIR}/cmake/windows-zip.cmake
  DEPENDS vornapp ${CMAKE_SOURCE_DIR}/README.md ${VORNAPP_GUIDES} ${CMAKE_SOURCE_DIR}/cmake/windows-zip.cmake
  COMMENT "Packing ${VORNAPP_ZIP}")
add_custom_target(windows_zip ALL DEPENDS ${VORNAPP_ZIP})
