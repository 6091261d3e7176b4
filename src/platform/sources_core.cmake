list(APPEND QUILLBOX_PLATFORM_CORE_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/machine/backend.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/devices/dac.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/frame_renderer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/devices/keyboard.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/devices/keys.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/machine/machine.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pc_services.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/devices/pic.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/devices/pit.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/devices/rom_font.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/devices/video.cpp)
