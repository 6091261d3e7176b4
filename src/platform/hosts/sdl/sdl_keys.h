// The host keyboard's keys (SDL scan codes: the physical keys, whatever the layout) as PC keys.
#pragma once

#include <SDL.h>

#include "platform/devices/keys.h"

namespace platform {

Key KeyFromSdlScancode(SDL_Scancode code);
// Keys whose keystroke arrives as text input when neither Ctrl nor Alt is held.
bool IsTextKey(Key key);
// Keys that deliver their own keystroke yet whose character the host also sends as text input
// (Space and the keypad's digits, point and operators).
bool IsKeyWithOwnText(Key key);

}  // namespace platform
