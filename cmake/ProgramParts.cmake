# The program's own parts (the DOS program's subsystems), in the order they are added: both the
# native build and the browser build (cmake/BrowserBuild.cmake) take them from here.
set(QUILLBOX_PROGRAM_PARTS
  src/screen
  src/effects
  src/modformat
  src/sbplayer
  src/gusplayer
  src/music
  src/shell
  src/letters
  src/tools)
