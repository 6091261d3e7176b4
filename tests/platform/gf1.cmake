quillbox_test(audio_mixer_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/audio_mixer_test.cpp
  DEPS quillbox_platform)
quillbox_test(gf1_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gf1_registers_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/gf1_sound_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/gf1_machine_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/gf1_voice_mix_test.cpp
  DEPS quillbox_platform)
