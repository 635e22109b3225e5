# The Windows console: the screen, keys, colours and tones through the
# console API and the wave output; vornapp.exe on top of it.
file(GLOB VORN_WINDOWS_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
# The tone's timing is the same as on Linux: the timeline is plain code.
list(APPEND VORN_WINDOWS_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/console/speaker/tone_timeline.cpp)
add_library(console_windows STATIC ${VORN_WINDOWS_SOURCES})
target_link_libraries(console_windows PUBLIC vorncore winmm)

add_executable(vornapp ${VORN_ENTRY_SOURCES})
target_link_libraries(vornapp PRIVATE vorncore console_windows vorncore)
install(TARGETS vornapp RUNTIME DESTINATION bin)
