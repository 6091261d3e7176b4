# What runs the machine: the option parser and the choice of host, and each host's sources.
list(APPEND QUILLBOX_HOST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/hosts/host.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hosts/host_options.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hosts/settings_file.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hosts/start_options.cpp)
list(APPEND QUILLBOX_HEADLESS_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/hosts/headless/headless_backend.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hosts/headless/headless_run.cpp)
list(APPEND QUILLBOX_SDL_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/hosts/sdl/audio_queue.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hosts/sdl/drift_resampler.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hosts/sdl/frame_source.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hosts/sdl/interrupt_thread.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hosts/sdl/sdl_host.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hosts/sdl/sdl_keys.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hosts/sdl/window_presenter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hosts/sdl/pty_terminal.cpp)
