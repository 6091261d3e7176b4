# Helpers shared by every directory: one call per library, test program and benchmark.

set(QUILLBOX_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wshadow -Wnon-virtual-dtor
    -Wno-missing-field-initializers
    # GCC 12 reports false -Wrestrict overlaps inside std::string concatenation.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)

function(quillbox_apply_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE ${QUILLBOX_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
endfunction()

# quillbox_library(NAME SOURCES a.cpp ... DEPS lib ...)
function(quillbox_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  quillbox_apply_options(${name})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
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
