# The DOS layer and the window's terminal: one program each, on the platform alone.
foreach(name dos_test drive_layers_test pty_terminal_test)
  quillbox_test(${name}
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp
    DEPS quillbox_platform)
endforeach()
