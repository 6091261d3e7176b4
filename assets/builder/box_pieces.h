// The box-drawing pieces of code page 437 (B3h-DAh) and whether a face's set of them joins up.
#pragma once

#include <array>

#include "assets/builder/font.h"

namespace qbx {

constexpr int kFirstBoxPiece = 0xB3, kLastBoxPiece = 0xDA;

// The lines a piece sends to each side of its cell, 0 none, 1 single, 2 double.
struct BoxArms {
  int up, down, left, right;
};
BoxArms ArmsOf(int code);  // {0, 0, 0, 0} outside B3h-DAh

// Whether every piece meets every other piece on each side where both send the same line, pixel
// for pixel, reaches the sides it sends a line to and leaves the others blank.
bool BoxesJoin(const Font& font);

}  // namespace qbx
