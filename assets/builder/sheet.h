// Preview sheets: fonts and pictures drawn onto one true-colour image for a person to judge.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "assets/builder/datafile.h"

namespace qbx {

// Each font with its name, a sentence, the alphabet and digits, then every other character of
// code page 437 (pictograms, accented letters, box drawing, symbols), followed by the pictures
// when given. `scale` enlarges every pixel to scale x scale.
RgbImage DrawFontSheet(const std::vector<std::pair<std::string, Font>>& fonts,
                       const std::vector<const Picture*>& pictures, int scale);

RgbImage DrawDatafileSheet(const Datafile& file, int scale);

}  // namespace qbx
