list(APPEND QUILLBOX_PLATFORM_CARD_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/audio/audio_mixer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/audio/polyphase_filter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/audio/output_limiter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/devices/gf1.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/devices/gf1_output.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/devices/gf1_voice_mix.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/devices/gf1_install.cpp)
# The filter's loop may fuse its multiply-adds (the AVX2 copy of it uses FMA). Its eight-lane
# vectors pass only between functions of the AVX2 copy, which clang warns of all the same.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/audio/polyphase_filter.cpp
  PROPERTIES COMPILE_OPTIONS "-ffp-contract=fast;$<$<CXX_COMPILER_ID:Clang>:-Wno-psabi>")
