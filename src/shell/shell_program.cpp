// The program: module initialisations in their fixed order, then the main body.
#include "shell/shell_program.h"

#include "gusplayer/gus_player.h"
#include "sbplayer/sb_player.h"
#include "screen/screen.h"

void QuillboxProgram() {
  ScreenStartUp();
  SbStartUp();
  GusStartUp();

  if (!RunTextPhase()) return;
  if (!RunGraphicsPhase()) return;
  RunMainMenu();
  ShutDown();
}
