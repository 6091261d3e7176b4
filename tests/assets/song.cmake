# The song builder and the songs it makes: the default song and the shelf in MUSIC.
quillbox_test(song_test
  SOURCES
    song_parser_test.cpp
    song_synth_test.cpp
    song_module_test.cpp
  DEPS qbx_song quillbox_test_support)
target_compile_definitions(song_test PRIVATE QBX_SONG_TOOL="$<TARGET_FILE:qbx-song>")
add_dependencies(song_test qbx-song default_song song_shelf)

# The built songs through two modern MOD players, used as oracles for length and looping only.
if(TARGET PkgConfig::OPENMPT AND TARGET PkgConfig::XMP)
  quillbox_test(song_playback_test
    SOURCES song_playback_test.cpp
    DEPS PkgConfig::OPENMPT PkgConfig::XMP quillbox_test_support)
  add_dependencies(song_playback_test default_song song_shelf)
endif()

# The built songs' levels through both players, rendered by quillbox-render.
if(TARGET quillbox-render)
  quillbox_test(song_levels_test
    SOURCES
      song_levels_test.cpp
      ${PROJECT_SOURCE_DIR}/tests/integration/wav_levels.cpp
    DEPS quillbox_test_support)
  add_dependencies(song_levels_test quillbox-render default_song song_shelf)
endif()

# Every card model's loudness on every built song, and the steps at a change of song.
if(TARGET quillbox-render)
  quillbox_test(card_levels_test
    SOURCES
      card_levels_test.cpp
      ${PROJECT_SOURCE_DIR}/tests/integration/wav_levels.cpp
    DEPS quillbox_test_support PkgConfig::EBUR128)
  add_dependencies(card_levels_test quillbox-render default_song song_shelf)
endif()
