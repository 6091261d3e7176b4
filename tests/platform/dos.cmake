quillbox_test(dos_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dos_test.cpp
  DEPS quillbox_platform)
quillbox_test(pty_terminal_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pty_terminal_test.cpp
  DEPS quillbox_platform)
quillbox_test(ac_coupling_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ac_coupling_test.cpp
  DEPS quillbox_platform)
