quillbox_test(platform_core_test
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/machine_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/interrupts_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/video_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/keyboard_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/headless_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/wav_writer_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/browser_host_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/host_options_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/settings_test.cpp
  DEPS quillbox_platform)

# The window on SDL's dummy drivers, in wall-clock time.
quillbox_test(platform_window_test SERIAL
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/window_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/window_audio_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/window_frame_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/window_pace_test.cpp
  DEPS quillbox_platform)
