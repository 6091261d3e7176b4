# The letter page's WebAssembly, made by Debian's emscripten in a build of its own under
# letter-page/ (cmake/BrowserBuild.cmake) and checked on every build of this one. quillbox-letter
# html puts it, with the page's template and scripts copied beside it, into each page it writes.
find_program(QUILLBOX_EMCMAKE emcmake)
if(NOT QUILLBOX_EMCMAKE)
  quillbox_missing_package("emcmake (the WebAssembly compiler for the letter page)" emscripten)
endif()
# emcc's optimiser runs on node and needs Debian's acorn module.
quillbox_require_file(node-acorn /usr/share/nodejs/acorn/package.json)
set(QUILLBOX_LETTER_PAGE_DIR ${PROJECT_BINARY_DIR}/letter-page)
set(emscripten_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
include(ExternalProject)
ExternalProject_Add(letter_page_wasm
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${QUILLBOX_LETTER_PAGE_DIR}
  CONFIGURE_COMMAND ${emscripten_env} ${QUILLBOX_EMCMAKE} ${CMAKE_COMMAND} -S <SOURCE_DIR>
                    -B <BINARY_DIR> -G Ninja -DCMAKE_BUILD_TYPE=Release
  BUILD_COMMAND ${emscripten_env} ${CMAKE_COMMAND} --build <BINARY_DIR>
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD ON
  BUILD_BYPRODUCTS ${QUILLBOX_LETTER_PAGE_DIR}/letter_page.js
                   ${QUILLBOX_LETTER_PAGE_DIR}/letter_page.wasm
                   ${QUILLBOX_LETTER_PAGE_DIR}/quillbox_app.js
                   ${QUILLBOX_LETTER_PAGE_DIR}/quillbox_app.wasm)
