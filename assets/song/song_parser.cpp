#include "assets/song/song_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>

namespace qbx::song {

SongError::SongError(int at_line, const std::string& message)
    : std::runtime_error(at_line > 0 ? "line " + std::to_string(at_line) + ": " + message
                                     : message),
      line(at_line) {}

uint16_t NotePeriod(int semitone, int octave) {
  static constexpr std::array<uint16_t, 36> kPeriods = {
      856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
      302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
  if (semitone < 0 || semitone > 11 || octave < 1 || octave > 3) return 0;
  return kPeriods[static_cast<size_t>((octave - 1) * 12 + semitone)];
}

namespace {

std::string StripComment(const std::string& line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    // A comment starts at a # that begins a word, so sharps such as C#2 stay notes.
    const bool word_start = i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t';
    if (line[i] == '#' && !quoted && word_start) return line.substr(0, i);
  }
  return line;
}

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::optional<long> ParseInt(const std::string& s, int base = 10) {
  long value = 0;
  const auto* end = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(s.data(), end, value, base);
  if (s.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<double> ParseNumber(const std::string& s) {
  if (s.empty()) return std::nullopt;
  std::istringstream in(s);
  in.imbue(std::locale::classic());
  double value = 0;
  in >> value;
  if (!in || in.peek() != std::char_traits<char>::eof() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// The quoted text at the start of `rest`; `rest` keeps what follows it.
std::string TakeQuoted(int line, std::string& rest, size_t limit, const char* what) {
  rest = Trim(rest);
  if (rest.empty() || rest[0] != '"') throw SongError(line, std::string(what) + " must be quoted");
  const auto close = rest.find('"', 1);
  if (close == std::string::npos) throw SongError(line, std::string(what) + " is not closed");
  std::string text = rest.substr(1, close - 1);
  if (text.size() > limit) {
    throw SongError(line,
                    std::string(what) + " is longer than " + std::to_string(limit) + " characters");
  }
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
      throw SongError(line, std::string(what) + " must be plain printable ASCII");
    }
  }
  rest = rest.substr(close + 1);
  return text;
}

double NumberIn(int line, const std::string& key, const std::string& value, double low,
                double high) {
  const auto number = ParseNumber(value);
  if (!number || *number < low || *number > high) {
    std::ostringstream msg;
    msg << key << " must be a number from " << low << " to " << high << ", not '" << value << "'";
    throw SongError(line, msg.str());
  }
  return *number;
}

int IntegerIn(int line, const std::string& key, const std::string& value, long low, long high) {
  const auto number = ParseInt(value);
  if (!number || *number < low || *number > high) {
    throw SongError(line, key + " must be a whole number from " + std::to_string(low) + " to " +
                              std::to_string(high) + ", not '" + value + "'");
  }
  return static_cast<int>(*number);
}

template <typename T, typename Parse>
std::vector<T> ListOf(int line, const std::string& key, const std::string& value, Parse parse) {
  std::vector<T> items;
  std::string item;
  std::istringstream in(value);
  while (std::getline(in, item, ',')) items.push_back(parse(item));
  if (items.empty() || items.size() > 16 || value.back() == ',') {
    throw SongError(line, key + " must be a list of 1 to 16 values separated by commas");
  }
  return items;
}

void SetInstrumentKey(InstrumentSpec& instr, int line, const std::string& key,
                      const std::string& value) {
  if (key == "volume") {
    instr.volume = IntegerIn(line, key, value, 0, 64);
  } else if (key == "amp") {
    instr.amp = NumberIn(line, key, value, 1, 127);
  } else if (key == "cycle") {
    instr.cycle = IntegerIn(line, key, value, 8, 512);
    if (instr.cycle % 2 != 0) throw SongError(line, "cycle must be an even number of bytes");
  } else if (key == "loop") {
    instr.loop = IntegerIn(line, key, value, 0, 4096);
  } else if (key == "chord") {
    instr.chord = ListOf<int>(line, key, value,
                              [&](const std::string& v) { return IntegerIn(line, key, v, 1, 64); });
  } else if (key == "harmonics") {
    instr.harmonics = ListOf<double>(
        line, key, value, [&](const std::string& v) { return NumberIn(line, key, v, 0, 1); });
  } else if (key == "chorus") {
    instr.chorus = NumberIn(line, key, value, 0, 1);
  } else if (key == "vibrato") {
    const auto parts =
        ListOf<std::string>(line, key, value, [](const std::string& v) { return v; });
    if (parts.size() != 2) throw SongError(line, "vibrato must be CYCLES,CENTS");
    instr.vibrato_cycles = IntegerIn(line, "vibrato cycles", parts[0], 1, 64);
    instr.vibrato_cents = NumberIn(line, "vibrato cents", parts[1], 0, 50);
  } else if (key == "attack") {
    instr.attack = NumberIn(line, key, value, 0, 2);
  } else if (key == "decay") {
    instr.decay = NumberIn(line, key, value, 0, 4);
  } else if (key == "sustain") {
    instr.sustain = NumberIn(line, key, value, 0, 1);
  } else if (key == "length") {
    instr.length = NumberIn(line, key, value, 0.005, 7);
  } else if (key == "from") {
    instr.sweep_from = NumberIn(line, key, value, 10, 4000);
  } else if (key == "to") {
    instr.sweep_to = NumberIn(line, key, value, 10, 4000);
  } else if (key == "lowpass") {
    instr.lowpass = NumberIn(line, key, value, 0.01, 1);
  } else if (key == "highpass") {
    instr.highpass = NumberIn(line, key, value, 0, 0.99);
  } else if (key == "damping") {
    instr.damping = NumberIn(line, key, value, 0, 16);
  } else if (key == "wave") {
    if (value == "pulse") {
      instr.wave = Wave::kPulse;
    } else if (value == "triangle") {
      instr.wave = Wave::kTriangle;
    } else if (value == "saw") {
      instr.wave = Wave::kSaw;
    } else {
      throw SongError(line, "wave must be pulse, triangle or saw, not '" + value + "'");
    }
  } else if (key == "duty") {
    instr.duty = NumberIn(line, key, value, 0.05, 0.95);
  } else if (key == "arpeggio") {
    instr.arpeggio = IntegerIn(line, key, value, 0, 64);
  } else if (key == "hold") {
    instr.hold = IntegerIn(line, key, value, 1, 64);
  } else if (key == "seed") {
    instr.seed = static_cast<uint32_t>(IntegerIn(line, key, value, 1, 2147483647));
  } else {
    throw SongError(line, "unknown instrument setting '" + key + "'");
  }
}

InstrumentSpec ParseInstrument(int line, std::string rest) {
  InstrumentSpec instr;
  instr.line = line;
  std::istringstream in(rest);
  std::string number;
  in >> number;
  instr.number = IntegerIn(line, "instrument number", number, 1, kMaxSamples);
  rest = rest.substr(rest.find(number) + number.size());
  instr.name = TakeQuoted(line, rest, kSampleNameLength, "instrument name");
  auto words = Words(rest);
  if (words.empty()) {
    throw SongError(line, "instrument needs a kind: tone, chip, kick, noise or silence");
  }
  if (words[0] == "tone") {
    instr.voice = Voice::kTone;
  } else if (words[0] == "chip") {
    instr.voice = Voice::kChip;
  } else if (words[0] == "kick") {
    instr.voice = Voice::kKick;
  } else if (words[0] == "noise") {
    instr.voice = Voice::kNoise;
  } else if (words[0] == "silence") {
    instr.voice = Voice::kSilence;
  } else {
    throw SongError(
        line, "unknown instrument kind '" + words[0] + "' (tone, chip, kick, noise or silence)");
  }
  for (size_t i = 1; i < words.size(); ++i) {
    const auto eq = words[i].find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == words[i].size()) {
      throw SongError(line, "expected KEY=VALUE, not '" + words[i] + "'");
    }
    SetInstrumentKey(instr, line, words[i].substr(0, eq), words[i].substr(eq + 1));
  }
  if (instr.vibrato_cycles > 0 && (instr.loop == 0 || instr.voice != Voice::kTone)) {
    throw SongError(line, "vibrato needs a looped tone");
  }
  return instr;
}

uint16_t ParseNote(int line, const std::string& text) {
  static constexpr const char* kNames[] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                           "F#", "G-", "G#", "A-", "A#", "B-"};
  if (text == "---") return 0;
  if (text.size() == 3) {
    for (int semitone = 0; semitone < 12; ++semitone) {
      if (text.compare(0, 2, kNames[semitone]) == 0 && text[2] >= '1' && text[2] <= '3') {
        return NotePeriod(semitone, text[2] - '0');
      }
    }
  }
  throw SongError(line, "bad note '" + text + "' (C-1 to B-3, or ---)");
}

void ParseEffect(int line, const std::string& text, Cell& cell) {
  if (text == "...") return;
  const auto value = text.size() == 3 ? ParseInt(text, 16) : std::nullopt;
  if (!value || text.find_first_of("+- ") != std::string::npos) {
    throw SongError(line, "bad effect '" + text + "' (three hex digits, or ...)");
  }
  cell.effect = static_cast<uint8_t>(*value >> 8);
  cell.param = static_cast<uint8_t>(*value & 0xFF);
  switch (cell.effect) {
    case 0x1:
    case 0x2:
    case 0x9:
    case 0xB:
    case 0xF:
      if (cell.effect == 0xF && cell.param == 0) {
        throw SongError(line, "F00 would stop the song on one player and not the other");
      }
      if (cell.effect == 0xF && cell.param >= 0x10 && cell.param < 0x20) {
        throw SongError(line, "F10 to F1F set the speed on one player and the tempo on the other");
      }
      return;
    case 0xC:
      if (cell.param > 64) throw SongError(line, "volume above 64 in '" + text + "'");
      return;
    case 0xD:
      if (cell.param != 0) {
        throw SongError(line,
                        "a pattern break must be D00: both players start the next "
                        "pattern at its first row");
      }
      return;
    case 0xE:
      if (cell.param >> 4 == 0xC) return;
      break;
    default:
      break;
  }
  throw SongError(line,
                  "effect '" + text + "' is not one both players honour (1, 2, 9, B, C, D, EC, F)");
}

Cell ParseCell(int line, const std::string& text) {
  const auto words = Words(text);
  if (words.size() != 3) {
    throw SongError(line, "a cell is NOTE SAMPLE EFFECT, not '" + Trim(text) + "'");
  }
  Cell cell;
  cell.period = ParseNote(line, words[0]);
  if (words[1] != "..") {
    const auto number = words[1].size() == 2 ? ParseInt(words[1]) : std::nullopt;
    if (!number || *number < 1 || *number > kMaxSamples) {
      throw SongError(line, "bad sample number '" + words[1] + "' (01 to 31, or ..)");
    }
    cell.sample = static_cast<uint8_t>(*number);
  }
  if ((cell.period == 0) != (cell.sample == 0)) {
    throw SongError(line, "a note and its sample number come together");
  }
  ParseEffect(line, words[2], cell);
  return cell;
}

struct PendingCheck {
  int line;
  int sample;       // a sample number used in a cell, or 0
  int jump_target;  // a B effect's position, or -1
};

}  // namespace

SongSource ParseSong(const std::string& text) {
  SongSource song;
  std::map<int, Pattern> patterns;
  std::map<int, int> pattern_lines;
  std::vector<int> order_lines;
  std::vector<PendingCheck> checks;
  int current_pattern = -1;
  int last_row = -1;
  bool have_title = false;
  bool have_channels = false;

  std::istringstream in(text);
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    ++line;
    const std::string content = Trim(StripComment(raw));
    if (content.empty()) continue;
    if (std::isdigit(static_cast<unsigned char>(content[0]))) {
      if (current_pattern < 0) throw SongError(line, "a row outside any pattern");
      std::vector<std::string> fields;
      std::istringstream row_in(content);
      for (std::string field; std::getline(row_in, field, '|');) fields.push_back(field);
      if (fields.size() != static_cast<size_t>(song.channels) + 1) {
        throw SongError(line, "a row needs its number and " + std::to_string(song.channels) +
                                  " cells separated by |");
      }
      const int row = IntegerIn(line, "row", Trim(fields[0]), 0, kRows - 1);
      if (row <= last_row) throw SongError(line, "rows must rise within a pattern");
      last_row = row;
      for (int c = 0; c < song.channels; ++c) {
        const Cell cell = ParseCell(line, fields[static_cast<size_t>(c) + 1]);
        patterns[current_pattern][static_cast<size_t>(row)][static_cast<size_t>(c)] = cell;
        checks.push_back({line, cell.sample, cell.effect == 0xB ? cell.param : -1});
      }
      continue;
    }
    const auto space = content.find_first_of(" \t");
    const std::string word = content.substr(0, space);
    std::string rest = space == std::string::npos ? "" : content.substr(space);
    if (word == "title") {
      if (have_title) throw SongError(line, "a second title");
      song.title = TakeQuoted(line, rest, kTitleLength, "title");
      if (!Trim(rest).empty()) throw SongError(line, "text after the title");
      have_title = true;
    } else if (word == "channels") {
      const auto words = Words(rest);
      if (words.size() != 1 || (words[0] != "4" && words[0] != "8")) {
        throw SongError(line, "channels must be 4 or 8");
      }
      if (current_pattern >= 0 || have_channels) {
        throw SongError(line, "channels comes once, before the first pattern");
      }
      song.channels = words[0] == "8" ? 8 : 4;
      have_channels = true;
    } else if (word == "instrument") {
      InstrumentSpec instr = ParseInstrument(line, rest);
      for (const auto& other : song.instruments) {
        if (other.number == instr.number) {
          throw SongError(line, "instrument " + std::to_string(instr.number) +
                                    " is already defined on line " + std::to_string(other.line));
        }
      }
      song.instruments.push_back(instr);
    } else if (word == "pattern") {
      const auto words = Words(rest);
      if (words.size() != 1) throw SongError(line, "pattern needs one number");
      current_pattern = IntegerIn(line, "pattern number", words[0], 0, kMaxPatterns - 1);
      if (pattern_lines.count(current_pattern)) {
        throw SongError(line, "pattern " + words[0] + " is already defined on line " +
                                  std::to_string(pattern_lines[current_pattern]));
      }
      pattern_lines[current_pattern] = line;
      patterns[current_pattern] = Pattern{};
      last_row = -1;
    } else if (word == "order") {
      const auto words = Words(rest);
      if (words.empty()) throw SongError(line, "order needs pattern numbers");
      for (const auto& w : words) {
        if (song.order.size() == kMaxPositions) {
          throw SongError(line, "more than 128 song positions");
        }
        song.order.push_back(
            static_cast<uint8_t>(IntegerIn(line, "pattern number", w, 0, kMaxPatterns - 1)));
        order_lines.push_back(line);
      }
    } else {
      throw SongError(line, "unknown line '" + word +
                                "' (title, channels, instrument, pattern, order or a row)");
    }
  }

  if (song.order.empty()) throw SongError(line, "the song has no order list");
  const int highest = *std::max_element(song.order.begin(), song.order.end());
  for (size_t i = 0; i < song.order.size(); ++i) {
    if (!patterns.count(song.order[i])) {
      throw SongError(order_lines[i],
                      "pattern " + std::to_string(song.order[i]) + " is played but not defined");
    }
  }
  for (const auto& [number, at] : pattern_lines) {
    if (number > highest) {
      throw SongError(at, "pattern " + std::to_string(number) +
                              " is never played: the module's pattern count comes from the order");
    }
  }
  for (int p = 0; p <= highest; ++p)
    song.patterns.push_back(patterns.count(p) ? patterns[p] : Pattern{});
  for (const auto& check : checks) {
    if (check.sample != 0 &&
        std::none_of(song.instruments.begin(), song.instruments.end(),
                     [&](const InstrumentSpec& s) { return s.number == check.sample; })) {
      throw SongError(check.line, "sample " + std::to_string(check.sample) + " is not defined");
    }
    if (check.jump_target >= static_cast<int>(song.order.size())) {
      throw SongError(check.line, "position jump past the end of the order list");
    }
  }
  return song;
}

}  // namespace qbx::song
