# Writes a bash completion for a program from its --help: the words it completes are the
# subcommands listed under "Subcommands:" (for the first word) and every --option that the
# program's and its subcommands' help texts name; file names complete everywhere else.
# cmake -DPROGRAM=exe -DNAME=name -DOUT=file -P completion.cmake
include(${CMAKE_CURRENT_LIST_DIR}/help_text.cmake)

help_of(main)
string(REGEX MATCH "\nSubcommands:\n(  [^\n]*\n)+" listed "${main}")
string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*" commands "${listed}")
set(words "")
set(all "${main}")
foreach(command IN LISTS commands)
  string(STRIP "${command}" command)
  string(APPEND words " ${command}")
  help_of(help ${command})
  string(APPEND all "${help}")
endforeach()
string(REGEX MATCHALL "--[a-z][a-z0-9-]*" options "${all}")
list(REMOVE_DUPLICATES options)
list(SORT options)
list(JOIN options " " options)
string(STRIP "${words}" words)
string(REPLACE "-" "_" function "_${NAME}")
file(WRITE ${OUT} "# bash completion for ${NAME}, made from its --help
${function}() {
  local current=\${COMP_WORDS[COMP_CWORD]}
  if [[ \$current == -* ]]; then
    COMPREPLY=(\$(compgen -W '${options}' -- \"\$current\"))
  elif [[ \$COMP_CWORD == 1 && -n '${words}' ]]; then
    COMPREPLY=(\$(compgen -W '${words}' -- \"\$current\"))
  else
    COMPREPLY=(\$(compgen -f -- \"\$current\"))
  fi
}
complete -o filenames -F ${function} ${NAME}
")
