// The UltraSound player's one state object and its reset.
#include "gusplayer/gus_state.h"

#include <new>

#include "gusplayer/gus_player.h"

namespace gusplayer {

GusPlayerState Gus;

void ResetGusPlayer() {
  Gus.~GusPlayerState();
  new (&Gus) GusPlayerState();
  for (void*& entry : GusVariableTable) entry = nullptr;
}

}  // namespace gusplayer
