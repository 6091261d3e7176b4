# The boundary between the program and the PC, held by the build: a file of a program part can
# include platform/pc.h and the parts it stands on, and nothing of the machine, its devices, the
# hosts or SDL; a host tool reaches the platform through platform/hosts/host_tool.h only. Each probe is
# one file compiled with the include path of the libraries named after it; a forbidden include
# must stop the build for want of the file, an allowed one must build.
function(quillbox_boundary_probe name source outcome)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/boundary_probes/${name}.cpp)
  file(CONFIGURE OUTPUT ${file} CONTENT "${source}\nint ProbeOf${name}() { return 0; }\n")
  add_library(boundary_probe_${name} OBJECT EXCLUDE_FROM_ALL ${file})
  target_compile_features(boundary_probe_${name} PRIVATE cxx_std_20)
  target_link_libraries(boundary_probe_${name} PRIVATE ${ARGN})
  add_test(NAME ProgramPartBoundary.${name}
    COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --target boundary_probe_${name})
  # One build at a time in the build directory.
  set_tests_properties(ProgramPartBoundary.${name} PROPERTIES RESOURCE_LOCK quillbox_build_dir)
  if(outcome STREQUAL "refused")
    set_tests_properties(ProgramPartBoundary.${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "(No such file or directory|file not found)")
  endif()
endfunction()

# What no program part may reach: the machine, its devices, the DOS layer, the host mix, the hosts
# and SDL.
set(platform_inside
  platform/machine/machine.h platform/machine/machine_state.h platform/devices/video.h
  platform/devices/sound_blaster.h platform/devices/gf1.h platform/dos/dos.h
  platform/audio/audio_mixer.h platform/hosts/host.h platform/hosts/headless/headless_run.h
  platform/hosts/sdl/sdl_host.h platform/hosts/host_tool.h)

# quillbox_part_probe(PART LIBRARY REACHES a.h ... AVOIDS b.h ...): the part's library builds a file
# that includes pc.h and the headers it REACHES, and sees none of the platform's inside nor the
# parts it AVOIDS (those above it or beside it).
function(quillbox_part_probe part library)
  cmake_parse_arguments(ARG "" "" "REACHES;AVOIDS" ${ARGN})
  set(source "#include \"platform/pc.h\"\n")
  foreach(header ${ARG_REACHES})
    string(APPEND source "#include \"${header}\"\n")
  endforeach()
  foreach(header ${platform_inside} ${ARG_AVOIDS})
    string(APPEND source "#if __has_include(\"${header}\")\n#error ${part} reaches ${header}\n#endif\n")
  endforeach()
  string(APPEND source "#if __has_include(<SDL.h>)\n"
                       "#error ${part} reaches SDL\n#endif\n")
  quillbox_boundary_probe(${part}Part "${source}" builds ${library})
endfunction()

set(above_players screen/screen.h effects/star_field.h letters/letters.h shell/shell_program.h
    tools/tools.h)
quillbox_part_probe(Screen quillbox_screen REACHES screen/screen.h screen/regions.h
  AVOIDS effects/star_field.h letters/letters.h shell/resource_file.h shell/shell_program.h
         tools/tools.h sbplayer/sb_player.h gusplayer/gus_player.h)
quillbox_part_probe(Effects quillbox_effects REACHES effects/star_field.h screen/screen.h
  AVOIDS letters/letters.h shell/resource_file.h shell/shell_program.h tools/tools.h
         sbplayer/sb_player.h gusplayer/gus_player.h)
quillbox_part_probe(ModFormat "quillbox_mod_format;quillbox_pc" REACHES modformat/mod_writer.h
  AVOIDS ${above_players} sbplayer/sb_player.h gusplayer/gus_player.h)
quillbox_part_probe(SbPlayer quillbox_sbplayer REACHES sbplayer/sb_player.h
  AVOIDS ${above_players} gusplayer/gus_player.h)
quillbox_part_probe(GusPlayer quillbox_gusplayer REACHES gusplayer/gus_player.h
  AVOIDS ${above_players} sbplayer/sb_player.h)
quillbox_part_probe(Music "quillbox_music;quillbox_pc" REACHES music/song_control.h
  AVOIDS ${above_players} sbplayer/sb_player.h gusplayer/gus_player.h)
quillbox_part_probe(Letters quillbox_letters
  REACHES letters/letters.h screen/screen.h effects/star_field.h shell/resource_file.h
          music/sound_device.h
  AVOIDS shell/shell_program.h tools/tools.h music/song_control.h sbplayer/sb_player.h
         gusplayer/gus_player.h)
quillbox_part_probe(Tools quillbox_tools
  REACHES tools/tools.h letters/letters.h music/song_control.h
  AVOIDS shell/shell_program.h sbplayer/sb_player.h gusplayer/gus_player.h)
quillbox_part_probe(Shell quillbox_shell
  REACHES shell/shell_program.h tools/tools.h letters/letters.h music/song_control.h
          sbplayer/sb_player.h gusplayer/gus_player.h)

# A forbidden include stops the build with the compiler's own words, not only __has_include.
set(part quillbox_screen quillbox_pc)
quillbox_boundary_probe(Machine "#include \"platform/machine/machine.h\"" refused ${part})
quillbox_boundary_probe(Sdl "#include <SDL.h>" refused ${part})
quillbox_boundary_probe(OtherPart "#include \"sbplayer/sb_player.h\"" refused ${part})

# As a host tool.
set(tool quillbox_host_tool)
quillbox_boundary_probe(HostToolApi
  "#include \"platform/hosts/host_tool.h\"\n#include \"platform/hosts/headless/headless_run.h\""
  builds ${tool})
quillbox_boundary_probe(HostToolMachine "#include \"platform/machine/machine.h\"" refused ${tool})
quillbox_boundary_probe(HostToolMixer "#include \"platform/audio/audio_mixer.h\"" refused ${tool})

# An include that climbs out of its folder with ../ is refused (the build runs the same check over
# src/): here over a small tree of its own with one such include.
set(climbing_tree ${CMAKE_CURRENT_BINARY_DIR}/boundary_probes/climbing_include)
file(CONFIGURE OUTPUT ${climbing_tree}/effects/stars.cpp
  CONTENT "#include \"effects/stars.h\"\n#include \"../platform/machine/machine.h\"\n")
file(CONFIGURE OUTPUT ${climbing_tree}/effects/stars.h CONTENT "#pragma once\n")
add_test(NAME ProgramPartBoundary.ClimbingIncludeRefused
  COMMAND ${CMAKE_COMMAND} -DROOT=${climbing_tree} -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake)
set_tests_properties(ProgramPartBoundary.ClimbingIncludeRefused PROPERTIES
  PASS_REGULAR_EXPRESSION "effects/stars.cpp: #include \"\\.\\./platform/machine/machine.h\"")
# And src/ as it stands: no climbing include, no file over 700 lines.
add_test(NAME ProgramPartBoundary.SourcesClimbNowhereAndStayShort
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR}/src -DMAX_LINES=700
          -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake)
