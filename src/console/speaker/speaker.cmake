# The speaker: the console's tone ioctl, then PulseAudio, then ALSA.
file(GLOB VORN_SPEAKER_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_library(console_speaker STATIC ${VORN_SPEAKER_SOURCES})
target_include_directories(console_speaker PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
