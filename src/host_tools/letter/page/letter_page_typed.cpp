// What the letter's keys type, for the page's screen-reader announcements: the characters the
// pen draws (code page 437 as Unicode) and a line end for Enter, through the letter page's own
// key step.
#include <emscripten.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "letters/letter_keys.h"
#include "platform/support/cp437.h"

namespace {

struct TypedText {
  std::vector<uint8_t> letter;
  bool read = false;
  letters::PenState pen;
  uint64_t at = 0;  // keys the pen has taken
  std::string text;
};

TypedText& Typed() {
  static TypedText typed;
  if (!typed.read) {
    std::ifstream in("/drive/A.LTR", std::ios::binary);
    typed.letter.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    typed.read = true;
  }
  return typed;
}

}  // namespace

// The text keys from to to (counted from 0) type, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quillbox_letter_typed(uint32_t from, uint32_t to) {
  TypedText& typed = Typed();
  const uint64_t keys = typed.letter.size() / 2;
  if (to > keys) to = static_cast<uint32_t>(keys);
  if (from < typed.at) {
    typed.pen = letters::PenState{};
    typed.at = 0;
  }
  typed.text.clear();
  for (; typed.at < to; ++typed.at) {
    const uint8_t scan = typed.letter[2 * typed.at];
    const uint8_t character = typed.letter[2 * typed.at + 1];
    const letters::PenStep step = letters::MovePen(typed.pen, scan, character, true);
    if (typed.at < from) continue;
    if (scan == letters::kScanEnter)
      typed.text += '\n';
    else if (step.draw && step.character > ' ')
      platform::AppendUtf8(typed.text, platform::UnicodeFromCp437(step.character));
    else if (step.draw)
      typed.text += ' ';
  }
  return typed.text.c_str();
}
