# The boundary between the program and the PC, held by the build: a file of a program part can
# include platform/pc.h and the parts it stands on, and nothing of the machine, its devices, the
# hosts or SDL; a host tool reaches the platform through platform/hosts/host_tool.h only. Each probe is
# one include compiled with the include path of the libraries named after it; a forbidden one
# must stop the build for want of the file, an allowed one must build.
function(quillbox_boundary_probe name header outcome)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/boundary_probes/${name}.cpp)
  file(CONFIGURE OUTPUT ${source}
    CONTENT "#include ${header}\nint ProbeOf${name}() { return 0; }\n")
  add_library(boundary_probe_${name} OBJECT EXCLUDE_FROM_ALL ${source})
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

# As a program part: a file of the screen layer.
set(part quillbox_screen quillbox_pc)
quillbox_boundary_probe(PcAndNeighbours "\"platform/pc.h\"\n#include \"screen/screen.h\""
  builds ${part})
quillbox_boundary_probe(Machine "\"platform/machine/machine.h\"" refused ${part})
quillbox_boundary_probe(SoundBlaster "\"platform/devices/sound_blaster.h\"" refused ${part})
quillbox_boundary_probe(DosLayer "\"platform/dos/dos.h\"" refused ${part})
quillbox_boundary_probe(Host "\"platform/hosts/host.h\"" refused ${part})
quillbox_boundary_probe(SdlHost "\"platform/hosts/sdl/sdl_host.h\"" refused ${part})
quillbox_boundary_probe(Sdl "<SDL.h>" refused ${part})
quillbox_boundary_probe(OtherPart "\"sbplayer/sb_player.h\"" refused ${part})

# As a host tool.
set(tool quillbox_host_tool)
quillbox_boundary_probe(HostToolApi
  "\"platform/hosts/host_tool.h\"\n#include \"platform/hosts/headless/headless_run.h\""
  builds ${tool})
quillbox_boundary_probe(HostToolMachine "\"platform/machine/machine.h\"" refused ${tool})
quillbox_boundary_probe(HostToolMixer "\"platform/audio/audio_mixer.h\"" refused ${tool})
