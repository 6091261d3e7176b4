// The program: module initialisations in their fixed order, then the main body.
#include "shell/shell_program.h"

#include "gusplayer/gus_player.h"
#include "sbplayer/sb_player.h"
#include "screen/screen.h"

namespace shell {

void QuillboxProgram() {
  screen::ScreenStartUp();
  sbplayer::SbStartUp();
  gusplayer::GusStartUp();

  if (!RunTextPhase()) return;
  if (!RunGraphicsPhase()) return;
  RunMainMenu();
  ShutDown();
}

}  // namespace shell
