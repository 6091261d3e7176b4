// Quillbox's own data file content: the twenty fonts made from installed free fonts,
// transformations and hand-drawn glyphs, and the two pictures drawn by code.
#pragma once

#include "assets/builder/datafile.h"

namespace qbx {

// Throws ImportError naming the Debian package when a source font is not installed.
Font DefaultFont(int slot);
Picture DefaultMenuPicture();
Picture DefaultLetterPicture();
// The menu picture's quill on its night sky, drawn afresh in a square of size pixels (the icons).
RgbImage QuillIcon(int size);
// The face the PC's text mode shows (also the source of the "Computer" font).
Font RomFace();

}  // namespace qbx
