quillbox_test(platform_sb_test
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/sb_test_rig.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ac_coupling_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/dma_8237_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/sb_dsp_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/sb_playback_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/sb_machine_test.cpp
  DEPS quillbox_platform)
