quillbox_test(audio_mixer_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/audio_mixer_test.cpp
  DEPS quillbox_platform)
