# The browser build (configured with emcmake, from the release build's letter_page_wasm): the
# PC, the program and the browser host as WebAssembly, and the letter page's module. Nothing of
# the native build's libraries (SDL, PNG, GIF, the tests) is looked for here.
include(cmake/Quillbox.cmake)
# The program's exceptions are JavaScript's: Asyncify's optimiser fails on wasm's own.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# How every page's module links: Asyncify lets the program's blocking loops sleep in the page's
# frame call; exceptions are JavaScript's (the optimiser fails on Asyncify with wasm's own); no
# threads, since SharedArrayBuffer is not there on file:// pages.
set(QUILLBOX_PAGE_LINK_FLAGS
  -sASYNCIFY -sASYNCIFY_IMPORTS=[quillbox_browser_frame] -sASYNCIFY_STACK_SIZE=65536
  -sDISABLE_EXCEPTION_CATCHING=0 -sMODULARIZE=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sENVIRONMENT=web -sFILESYSTEM=1 -sEXIT_RUNTIME=0)
# No threads in the page (no SharedArrayBuffer on file:// pages): the PC's locks stay single.
find_package(Threads QUIET)
if(NOT TARGET Threads::Threads)
  add_library(Threads::Threads INTERFACE IMPORTED)
endif()
add_subdirectory(src/platform)
include(cmake/ProgramParts.cmake)
foreach(part ${QUILLBOX_PROGRAM_PARTS})
  add_subdirectory(${part})
endforeach()
add_subdirectory(src/host_tools/letter)
add_subdirectory(src/browser_app)
