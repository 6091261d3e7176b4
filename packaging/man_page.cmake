# Writes a man page from its roff template: @OPTIONS@ becomes the program's --help (and each
# subcommand's), set as it prints; @VERSION@ the version. The page is then gzipped for the
# package (gzip -n: no name or time in it, so the same page gives the same bytes).
# cmake -DPROGRAM=exe -DCOMMANDS=a,b -DTEMPLATE=page.1.in -DOUT=page.1 -DVERSION=x -P man_page.cmake
function(help_of text_var)
  execute_process(COMMAND ${PROGRAM} ${ARGN} --help OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} --help failed (${rc})")
  endif()
  # roff: a backslash is \e, a line starting with . or ' is protected by \&.
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

help_of(help)
set(OPTIONS ".nf\n${help}.fi\n")
string(REPLACE "," ";" commands "${COMMANDS}")
foreach(command IN LISTS commands)
  help_of(help ${command})
  string(APPEND OPTIONS ".SS ${command}\n.nf\n${help}.fi\n")
endforeach()
configure_file(${TEMPLATE} ${OUT} @ONLY)
execute_process(COMMAND gzip -9nf ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip ${OUT} failed")
endif()
