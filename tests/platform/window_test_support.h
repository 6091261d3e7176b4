// What the window tests on SDL's dummy drivers share: waiting for the machine's retrace and
// handing SDL a key as the host would.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/pc.h"

inline void WaitRetrace() {
  while (pc::PortRead8(0x3DA) & 8) {
  }
  while (!(pc::PortRead8(0x3DA) & 8)) {
  }
}

inline void PushKey(SDL_Scancode code, bool down, uint16_t mod = KMOD_NONE, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = code;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}
