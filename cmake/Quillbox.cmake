# Helpers shared by every directory: one call per library, test program and benchmark.

set(QUILLBOX_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wshadow -Wnon-virtual-dtor
    -Wno-missing-field-initializers
    # GCC 12 reports false -Wrestrict overlaps inside std::string concatenation.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)

# Nothing under src/ puts src/ on an include path: a library there shows its users only the
# headers it names (see quillbox_headers). The tests, benchmarks, fuzzers and assets outside src/
# reach their own files through the source root ("tests/support/...", "assets/builder/...").
function(quillbox_apply_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE ${QUILLBOX_WARNINGS})
  if(NOT CMAKE_CURRENT_SOURCE_DIR MATCHES "^${PROJECT_SOURCE_DIR}/src(/|$)")
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

# quillbox_headers(NAME part/a.h ...): an interface target whose include path holds just these
# headers (paths under src/), linked into a tree of its own in the build directory. A header
# that is not listed cannot be included through it: the build stops with "No such file".
function(quillbox_headers name)
  set(tree ${PROJECT_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${tree})
  foreach(header ${ARGN})
    get_filename_component(folder ${tree}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${header} ${tree}/${header} SYMBOLIC)
  endforeach()
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${tree})
endfunction()

# quillbox_folder_headers(VAR [EXCEPT a.h ...]): the headers of the current folder, as paths
# under src/, for HEADERS.
function(quillbox_folder_headers var)
  cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/src
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(name ${ARG_EXCEPT})
    file(RELATIVE_PATH except ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/${name})
    list(REMOVE_ITEM headers ${except})
  endforeach()
  set(${var} ${headers} PARENT_SCOPE)
endfunction()

# quillbox_library(NAME SOURCES a.cpp ... [HEADERS part/a.h ...] [DEPS lib ...]
#                  [PRIVATE_DEPS lib ...])
# HEADERS (default: every header of the library's folder) are what the library and its users
# may include from it, through NAME_headers; DEPS are shown to its users, PRIVATE_DEPS are not.
function(quillbox_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;HEADERS;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  quillbox_apply_options(${name})
  if(NOT DEFINED ARG_HEADERS AND CMAKE_CURRENT_SOURCE_DIR MATCHES "^${PROJECT_SOURCE_DIR}/src/")
    quillbox_folder_headers(ARG_HEADERS)
  endif()
  quillbox_headers(${name}_headers ${ARG_HEADERS})
  target_link_libraries(${name} PUBLIC ${name}_headers ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# quillbox_test(NAME SOURCES a_test.cpp ... DEPS lib ...): one GoogleTest program; every test case
# runs in its own process, so the program's global state never leaks from one case to the next.
function(quillbox_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  quillbox_apply_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
      QUILLBOX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QUILLBOX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QUILLBOX_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# quillbox_bench(NAME SOURCES a_bench.cpp ... DEPS lib ...): a Google Benchmark program.
function(quillbox_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  quillbox_apply_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# quillbox_fuzz(NAME SOURCES a_fuzz.cpp ... DEPS lib ...): a libFuzzer target (fuzz preset only).
function(quillbox_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT QUILLBOX_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  quillbox_apply_options(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()
