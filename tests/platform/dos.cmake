quillbox_test(dos_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dos_test.cpp
  DEPS quillbox_platform)
