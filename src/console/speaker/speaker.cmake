# The speaker: the console's tone ioctl, then PulseAudio, then ALSA. Both
# audio libraries are loaded at run time, when the first tone is asked for:
# only their headers are needed here.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SPEAKER_PULSE REQUIRED libpulse-simple)
pkg_check_modules(SPEAKER_ALSA REQUIRED alsa)
file(GLOB VORN_SPEAKER_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_library(console_speaker STATIC ${VORN_SPEAKER_SOURCES})
target_include_directories(console_speaker PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_include_directories(console_speaker PRIVATE ${SPEAKER_PULSE_INCLUDE_DIRS} ${SPEAKER_ALSA_INCLUDE_DIRS})
target_link_libraries(console_speaker PUBLIC vorncore Threads::Threads ${CMAKE_DL_LIBS})

# A check by ear and by recording: plays the chirps on the real speaker.
add_executable(speaker_check ${CMAKE_CURRENT_LIST_DIR}/tools/speaker_check.cpp)
target_link_libraries(speaker_check PRIVATE console_speaker)
# Counts the chirps in a recording (tools/record_chirps.sh makes one).
add_executable(chirp_count ${CMAKE_CURRENT_LIST_DIR}/tools/chirp_count.cpp)
