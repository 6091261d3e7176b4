# help_of(VAR [SUBCOMMAND]): the --help text of PROGRAM (or of its subcommand) in VAR; a program
# whose help fails stops the script. Shared by the man pages and the completions.
function(help_of text_var)
  execute_process(COMMAND ${PROGRAM} ${ARGN} --help OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} --help failed (${rc})")
  endif()
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()
