# The boundary between the program and the PC, held by the build: a file of a program part can
# include platform/pc.h and the parts it stands on, and nothing of the machine, its devices, the
# hosts or SDL. Each probe is one include compiled with the include path of the screen layer; a
# forbidden one must stop the build for want of the file, the allowed one must build.
function(quillbox_boundary_probe name header outcome)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/boundary_probes/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "#include ${header}\nint ProbeOf${name}() { return 0; }\n")
  add_library(boundary_probe_${name} OBJECT EXCLUDE_FROM_ALL ${source})
  target_compile_features(boundary_probe_${name} PRIVATE cxx_std_20)
  target_link_libraries(boundary_probe_${name} PRIVATE quillbox_screen quillbox_pc)
  add_test(NAME ProgramPartBoundary.${name}
    COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --target boundary_probe_${name})
  # One build at a time in the build directory.
  set_tests_properties(ProgramPartBoundary.${name} PROPERTIES RESOURCE_LOCK quillbox_build_dir)
  if(outcome STREQUAL "refused")
    set_tests_properties(ProgramPartBoundary.${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "(No such file or directory|file not found)")
  endif()
endfunction()

quillbox_boundary_probe(PcAndNeighbours "\"platform/pc.h\"\n#include \"screen/screen.h\"" builds)
quillbox_boundary_probe(Machine "\"platform/machine.h\"" refused)
quillbox_boundary_probe(SoundBlaster "\"platform/sound_blaster.h\"" refused)
quillbox_boundary_probe(DosLayer "\"platform/dos.h\"" refused)
quillbox_boundary_probe(Host "\"platform/host.h\"" refused)
quillbox_boundary_probe(SdlHost "\"platform/sdl/sdl_host.h\"" refused)
quillbox_boundary_probe(Sdl "<SDL.h>" refused)
quillbox_boundary_probe(OtherPart "\"sbplayer/sb_player.h\"" refused)
