// Parsing quillbox-letter's command line.
#include "host_tools/letter/letter_options.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "tools/charset_chooser.h"

namespace {

constexpr int kFonts = 20;
constexpr int kMaxScale = 8;
constexpr double kMinSpeed = 0.01, kMaxSpeed = 100;

struct CommandName {
  std::string_view name;
  LetterCommand command;
  bool hasOut;
  std::string_view options;  // the options it takes, each between spaces
};
constexpr CommandName kCommands[] = {
    {"png", LetterCommand::kPng, true, " --font --scale --no-stars "},
    {"text", LetterCommand::kText, true, " --html "},
    {"gif", LetterCommand::kGif, true,
     " --speed --font --scale --no-stars --audio --player --song "},
    {"info", LetterCommand::kInfo, false, " "},
};

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> Number(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<int> FontByName(const std::string& name) {
  for (int selection = 1; selection <= kFonts; ++selection)
    if (EqualIgnoringCase(tools::CharsetName(selection), name)) return selection - 1;
  return std::nullopt;
}

ParsedLetterOptions ParseLetterOptions(int argc, char** argv) {
  ParsedLetterOptions parsed;
  LetterOptions& o = parsed.options;
  auto fail = [&parsed](std::string why) {
    parsed.error = std::move(why);
    return parsed;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      return parsed;
    }
  }
  if (argc < 2) return fail("a command is needed: png, text, gif or info");
  const CommandName* command = nullptr;
  for (const CommandName& c : kCommands)
    if (c.name == argv[1]) command = &c;
  if (!command) return fail("unknown command \"" + std::string(argv[1]) + "\"");
  o.command = command->command;

  int positional = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.size() > 1 && arg[0] == '-') {
      if (command->options.find(" " + arg + " ") == std::string_view::npos)
        return fail("option " + arg + " does not go with " + std::string(command->name));
      if (arg == "--no-stars") {
        o.noStars = true;
        continue;
      }
      if (i + 1 >= argc) return fail("option " + arg + " needs a value");
      const std::string value = argv[++i];
      if (value.empty()) return fail("option " + arg + " needs a value");
      if (arg == "--font") {
        o.font = WholeNumber(value);
        if (!o.font) o.font = FontByName(value);
        if (!o.font || *o.font < 0 || *o.font >= kFonts)
          return fail("--font takes a number 0-19 or a name of the charset list, not \"" + value +
                      "\"");
      } else if (arg == "--scale") {
        const auto scale = WholeNumber(value);
        if (!scale || *scale < 1 || *scale > kMaxScale) return fail("--scale takes 1 to 8");
        o.scale = *scale;
      } else if (arg == "--speed") {
        const auto speed = Number(value);
        if (!speed || !(*speed >= kMinSpeed && *speed <= kMaxSpeed))
          return fail("--speed takes a number from 0.01 to 100");
        o.speed = *speed;
      } else if (arg == "--player") {
        if (value == "sb")
          o.player = MusicPlayer::kSoundBlaster;
        else if (value == "gus")
          o.player = MusicPlayer::kUltraSound;
        else
          return fail("--player takes sb or gus");
        o.playerGiven = true;
      } else if (arg == "--html") {
        o.html = value;
      } else if (arg == "--audio") {
        o.audio = value;
      } else if (arg == "--song") {
        o.song = value;
      }
    } else if (positional == 0) {
      o.letter = arg;
      ++positional;
    } else if (positional == 1 && command->hasOut) {
      o.out = arg;
      ++positional;
    } else {
      return fail("too many names: \"" + arg + "\"");
    }
  }
  if (o.letter.empty()) return fail("the letter is missing");
  if (command->hasOut && o.out.empty()) return fail("the output file is missing");
  if (o.audio.empty() && (o.playerGiven || !o.song.empty()))
    return fail("--player and --song choose the music of --audio, which is missing");
  return parsed;
}

const char* LetterHelp() {
  return R"(usage: quillbox-letter COMMAND LETTER [OUT] [options]

Replays a letter on the emulated PC exactly as "Read a letter" does (fonts, inks, scrolling,
letterhead and star field), in virtual time, and writes what it shows.

  png LETTER OUT.png [--font N|NAME] [--scale N] [--no-stars]
        the page as it stands when the replay ends, 640 x 400 times the scale
  text LETTER OUT.txt [--html OUT.html]
        the page's characters as UTF-8, trailing blanks trimmed; --html: the same page with each
        character in its ink, on a dark or light background as the reader's browser prefers
  gif LETTER OUT.gif [--speed X] [--font N|NAME] [--scale N] [--no-stars]
                     [--audio OUT.wav [--player sb|gus] [--song FILE]]
        the replay as an animated GIF at its pace, one key every 5 frames of 70 Hz, times X
        (0.01-100); --audio: the music of the same run, through the Sound Blaster (sb, the
        default) or the UltraSound (gus) player, the default song or FILE
  info LETTER
        keys, replay length, inks used, lines written, page scrolls, whether the letter ends
        with its Esc and whether an odd last byte is left over

  --font      a font by number (0-19) or by its name in Change Charset (Brush, the default, is 4)
  --scale     1-8 (default 1)
  --no-stars  the page without the star field

The data file (Datafile.qbx) and the default song (Datamod.QBX) are taken from the current
folder, else from the folder of quillbox-letter. Long exports show their progress on stderr.
Exit codes: 0 written, 1 a letter, data file or song that cannot be read, or a failed replay,
2 a bad command line or an output that cannot be written (refused before any work).
)";
}
