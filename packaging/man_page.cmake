# Writes a man page from its roff template: @OPTIONS@ becomes the program's --help and each of
# its subcommands' (those its help lists under "Subcommands:"), set as they print, without the
# closing text the subcommands repeat from the program's own; @VERSION@ the version. The page
# is then gzipped for the package (gzip -n: no name or time in it, so a page is always the same
# bytes).
# cmake -DPROGRAM=exe -DTEMPLATE=page.1.in -DOUT=page.1 -DVERSION=x -P man_page.cmake
include(${CMAKE_CURRENT_LIST_DIR}/help_text.cmake)

# roff: a backslash is \e, a line starting with . or ' is protected by \&.
function(as_roff text_var)
  set(text "${${text_var}}")
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

# The length of the longest run of whole lines that both texts end with.
function(common_tail_length a b out_var)
  string(LENGTH "${a}" la)
  string(LENGTH "${b}" lb)
  set(n 0)
  set(lines 0)
  while(n LESS la AND n LESS lb)
    math(EXPR ia "${la} - ${n} - 1")
    math(EXPR ib "${lb} - ${n} - 1")
    string(SUBSTRING "${a}" ${ia} 1 ca)
    string(SUBSTRING "${b}" ${ib} 1 cb)
    if(NOT ca STREQUAL cb)
      break()
    endif()
    math(EXPR n "${n} + 1")
    if(ca STREQUAL "\n" AND n GREATER 1)
      math(EXPR lines "${n} - 1")
    endif()
  endwhile()
  set(${out_var} ${lines} PARENT_SCOPE)
endfunction()

help_of(main)
set(OPTIONS "${main}")
as_roff(OPTIONS)
set(OPTIONS ".nf\n${OPTIONS}.fi\n")
# The subcommands: the first word of each indented line under "Subcommands:".
string(REGEX MATCH "\nSubcommands:\n(  [^\n]*\n)+" listed "${main}")
string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*" commands "${listed}")
foreach(command IN LISTS commands)
  string(STRIP "${command}" command)
  help_of(help ${command})
  common_tail_length("${main}" "${help}" tail)
  string(LENGTH "${help}" length)
  math(EXPR keep "${length} - ${tail}")
  string(SUBSTRING "${help}" 0 ${keep} help)
  string(REGEX REPLACE "\n+$" "\n" help "${help}")
  as_roff(help)
  string(APPEND OPTIONS ".SS ${command}\n.nf\n${help}.fi\n")
endforeach()
configure_file(${TEMPLATE} ${OUT} @ONLY)
execute_process(COMMAND gzip -9nf ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip ${OUT} failed")
endif()
