# The package's /usr/share/doc files: copyright (our licence, NOTICE and the licence texts it
# names) and the changelog, gzipped as Debian keeps it.
# cmake -DSOURCE=repo -DOUT=dir -DVERSION=x -DMAINTAINER=who -P doc_files.cmake
file(READ ${SOURCE}/LICENSE licence)
file(READ ${SOURCE}/assets/NOTICE notice)
set(text "Quillbox\n\nQuillbox's own code and content:\n\n${licence}\n\n${notice}\n")
string(APPEND text "\nThe licence texts named above\n=============================\n")
file(GLOB texts ${SOURCE}/assets/licences/*.txt)
list(SORT texts)
foreach(path IN LISTS texts)
  get_filename_component(name ${path} NAME)
  if(name STREQUAL "GPL-2.0.txt")
    # Debian keeps this one for every package.
    string(APPEND text "\nlicences/${name}: on Debian systems, the complete text of the GNU "
           "General Public License version 2 is in /usr/share/common-licenses/GPL-2.\n")
  else()
    file(READ ${path} body)
    string(APPEND text "\nlicences/${name}\n-----------------------------------------\n\n${body}")
  endif()
endforeach()
file(WRITE ${OUT}/copyright "${text}")

# One entry a release; its date is the release's, so a rebuild gives the same file.
file(WRITE ${OUT}/changelog "quillbox (${VERSION}) unstable; urgency=medium

  * The program, its tools, the data file and songs, the desktop entry, icons,
    metainfo and man pages, packaged from the build with CPack.

 -- ${MAINTAINER}  Sun, 03 Jan 2027 00:00:00 +0000
")
execute_process(COMMAND gzip -9nf ${OUT}/changelog RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip ${OUT}/changelog failed")
endif()
