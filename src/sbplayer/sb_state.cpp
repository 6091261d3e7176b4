// The Sound Blaster player's one state object and its reset.
#include "sbplayer/sb_state.h"

#include <new>

namespace sbplayer {

SbPlayerState Sb;

void ResetSbPlayer() {
  // Pattern and sample blocks are the player's own; the mixer's buffers are the machine's DOS
  // memory and go with it.
  ReleaseModuleBlocks();
  Sb.~SbPlayerState();
  new (&Sb) SbPlayerState();
}

}  // namespace sbplayer
