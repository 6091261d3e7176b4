list(APPEND QUILLBOX_PLATFORM_CARD_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/audio/ac_coupling.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/devices/dma8237.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/devices/sb_mixer_chip.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/devices/sound_blaster.cpp)
