# What the build takes from the system, each with the Debian package that brings it: a machine
# that lacks one stops at configure time naming the package to install, not a missing file.
# scripts/setup.sh installs every one of them.

function(quillbox_missing_package what package)
  message(FATAL_ERROR "${what} is missing: install the Debian package ${package} "
                      "(bash scripts/setup.sh installs everything the build needs).")
endfunction()

# quillbox_find_package(NAME DEBIAN package [find_package arguments]): find_package, or stop.
# A macro, so that the variables find_package sets stay visible to the caller.
macro(quillbox_find_package name)
  cmake_parse_arguments(_qbx_find "" "DEBIAN" "" ${ARGN})
  find_package(${name} ${_qbx_find_UNPARSED_ARGUMENTS} QUIET)
  if(NOT ${name}_FOUND)
    quillbox_missing_package("${name} (CMake package)" ${_qbx_find_DEBIAN})
  endif()
endmacro()

# quillbox_pkg_module(PREFIX module DEBIAN package): a pkg-config module as the imported target
# PkgConfig::PREFIX, or stop.
macro(quillbox_pkg_module prefix module)
  cmake_parse_arguments(_qbx_pkg "" "DEBIAN" "" ${ARGN})
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${module})
  if(NOT ${prefix}_FOUND)
    quillbox_missing_package("${module} (pkg-config module)" ${_qbx_pkg_DEBIAN})
  endif()
endmacro()

# quillbox_require_file(package path): a file the build reads from the system, or stop.
function(quillbox_require_file package path)
  if(NOT EXISTS "${path}")
    quillbox_missing_package("${path}" ${package})
  endif()
  set_property(GLOBAL APPEND PROPERTY QUILLBOX_SYSTEM_FILES "${path}")
endfunction()

# quillbox_require_program(package program): a program the tests run, or stop.
function(quillbox_require_program package program)
  find_program(QUILLBOX_PROGRAM_${program} ${program})
  if(NOT QUILLBOX_PROGRAM_${program})
    quillbox_missing_package("The program ${program}" ${package})
  endif()
endfunction()

# quillbox_check_system_files_listed(source ...): every absolute /usr/share path written in the
# sources must be checked by quillbox_require_file, so that none goes missing unnamed.
function(quillbox_check_system_files_listed)
  get_property(listed GLOBAL PROPERTY QUILLBOX_SYSTEM_FILES)
  foreach(source ${ARGN})
    file(STRINGS "${source}" lines REGEX "\"/usr/share/[^\"]+\"")
    foreach(line IN LISTS lines)
      string(REGEX MATCHALL "\"/usr/share/[^\"]+\"" paths "${line}")
      foreach(quoted IN LISTS paths)
        string(REPLACE "\"" "" path "${quoted}")
        if(NOT path IN_LIST listed)
          message(FATAL_ERROR "${source} reads ${path}, which no quillbox_require_file names "
                              "with its Debian package: add it to assets/system_files.cmake "
                              "(and the package to scripts/setup.sh).")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
