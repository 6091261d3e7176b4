list(APPEND QUILLBOX_PLATFORM_DOS_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/dos/dos.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dos/dos_names.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dos/drive_layers.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dos/dos_services.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dos/write_protection.cpp)
