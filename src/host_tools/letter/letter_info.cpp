// The letter's key strokes through the pen model, and the report of what they do.
#include "host_tools/letter/letter_info.h"

#include <cstdio>
#include <set>
#include <utility>

namespace host_tools {

using letters::InkForScanCode;
using letters::kScanEsc;

namespace {

// Characters that leave a cell blank in every font.
bool Blank(uint8_t character) {
  return character == 0 || character == ' ' || character == 255;
}

// The function key that selects an ink.
const char* InkKeyName(uint8_t ink) {
  static const char* const kNames[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                       "F7", "F8", "F9", "F10", "F11", "F12"};
  static const uint8_t kScans[] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};
  for (size_t i = 0; i < std::size(kScans); ++i)
    if (InkForScanCode(kScans[i]) == ink) return kNames[i];
  return "?";
}

}  // namespace

bool PenModel::Apply(uint8_t scan, uint8_t character, bool draw) {
  const letters::PenStep step = letters::MovePen(pen, scan, character, draw);
  if (step.clearPage) ++pages;
  if (step.scroll) ++scrolls;
  // The character goes where the pen stands; then the pen moves on past it (Backspace's blank
  // leaves the pen on it).
  const bool drawn = step.draw && !Blank(step.character);
  if (step.draw && scan != letters::kScanBackspace) ++pen.column;
  return drawn;
}

std::optional<int8_t> PenModel::Replay(uint8_t scan, uint8_t character) {
  const bool drawn = Apply(scan, character, true);
  const int8_t row = pen.row;
  Apply(0, 0, false);
  if (!drawn) return std::nullopt;
  return row;
}

LetterInfo ReadLetterInfo(const std::vector<uint8_t>& letter) {
  LetterInfo info;
  info.keys = letter.size() / 2;
  info.seconds = static_cast<double>(info.keys) * kFramesPerKey / kDisplayHz;
  info.oddByte = letter.size() % 2 != 0;
  if (info.oddByte) info.lastByte = letter.back();
  if (info.keys > 0) info.endsWithEsc = letter[2 * (info.keys - 1)] == kScanEsc;

  PenModel model;
  std::set<std::pair<uint64_t, uint64_t>> lines;  // (page, row counted from the page's start)
  bool inkUsed[256] = {};
  for (uint64_t k = 0; k < info.keys; ++k) {
    const uint8_t scan = letter[2 * k];
    const uint8_t character = letter[2 * k + 1];
    const uint8_t ink = model.pen.ink;
    // A drawn character is drawn before any scroll of its event (only the pass after it wraps
    // and scrolls), so the rows scrolled away before the event tell the line it is on.
    const uint64_t scrolled = model.scrolls;
    const auto row = model.Replay(scan, character);
    if (!row) continue;
    lines.insert({model.pages, static_cast<uint64_t>(*row) + scrolled});
    if (!inkUsed[ink]) {
      inkUsed[ink] = true;
      info.inks.push_back(ink);
    }
  }
  info.lines = lines.size();
  info.scrolls = model.scrolls;
  return info;
}

std::string FormatLetterInfo(const LetterInfo& info) {
  std::string out;
  char line[160];
  std::snprintf(line, sizeof line, "keys: %llu\n", static_cast<unsigned long long>(info.keys));
  out += line;
  std::snprintf(line, sizeof line, "replay: %.1f s\n", info.seconds);
  out += line;
  out += "inks:";
  if (info.inks.empty()) out += " none";
  for (size_t i = 0; i < info.inks.size(); ++i) {
    std::snprintf(line, sizeof line, "%s %u (%s)", i == 0 ? "" : ",", info.inks[i],
                  InkKeyName(info.inks[i]));
    out += line;
  }
  out += "\n";
  std::snprintf(line, sizeof line, "lines: %llu\nscrolls: %llu\n",
                static_cast<unsigned long long>(info.lines),
                static_cast<unsigned long long>(info.scrolls));
  out += line;
  out += std::string("ends with Esc: ") + (info.endsWithEsc ? "yes" : "no") + "\n";
  if (info.oddByte) {
    std::snprintf(line, sizeof line, "odd trailing byte: yes (%02Xh, not replayed)\n",
                  info.lastByte);
    out += line;
  } else {
    out += "odd trailing byte: no\n";
  }
  return out;
}

}  // namespace host_tools
