// Parsing quillbox-letter's command line.
#include "host_tools/letter/letter_options.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "command_line/command_line.h"
#include "tools/charset_chooser.h"

namespace {

constexpr int kFonts = 20;
constexpr int kMaxScale = 8;
constexpr double kMinSpeed = 0.01, kMaxSpeed = 100;

struct CommandName {
  const char* name;
  LetterCommand command;
  const char* out;  // the output's name as --help shows it; null: none
  const char* does;
};
constexpr CommandName kCommands[] = {
    {"png", LetterCommand::kPng, "OUT.png", "the page as it stands when the replay ends"},
    {"text", LetterCommand::kText, "OUT.txt", "the page's characters as UTF-8"},
    {"gif", LetterCommand::kGif, "OUT.gif", "the replay as an animated GIF at its pace"},
    {"html", LetterCommand::kHtml, "OUT.html",
     "one offline web page that replays the letter with its music"},
    {"info", LetterCommand::kInfo, nullptr,
     "keys, length, inks, lines, scrolls, the closing Esc, an odd last byte"},
};

constexpr const char* kAbout =
    "Replays a letter on the emulated PC exactly as \"Read a letter\" does (fonts, inks,\n"
    "scrolling, letterhead and star field), in virtual time, and writes what it shows.";
constexpr const char* kFooter =
    "The data file (Datafile.qbx) and the default song (Datamod.QBX) are taken from the current\n"
    "folder, else from the folder of quillbox-letter. Long exports show their progress on stderr.\n"
    "Exit codes: 0 written, 1 a letter, data file or song that cannot be read, or a failed "
    "replay,\n"
    "2 a bad command line or an output that cannot be written (refused before any work).\n"
    "'quillbox-letter COMMAND --help' tells a command's options.";

// The command line as text, before its values are read.
struct Given {
  std::string letter, out;
  std::string font, scale, speed, player, html, audio, song, title;
  bool noStars = false;
};

// The commands and their options. Options of another command and names too many are kept aside
// (allow_extras) so that they are refused in the tool's own words.
struct Description {
  CLI::App app{kAbout, "quillbox-letter"};
  Given given;
  CLI::App* commands[std::size(kCommands)] = {};

  Description() {
    command_line::SetStyle(app);
    app.footer(kFooter);
    app.require_subcommand(1);
    Given& g = given;
    for (size_t i = 0; i < std::size(kCommands); ++i) {
      const CommandName& c = kCommands[i];
      CLI::App* sub = app.add_subcommand(c.name, c.does);
      commands[i] = sub;
      sub->allow_extras();
      sub->add_option("LETTER", g.letter, "the letter")->type_name("");
      if (c.out) sub->add_option(c.out, g.out, "the file to write")->type_name("");
      const bool picture = c.command == LetterCommand::kPng || c.command == LetterCommand::kGif;
      const bool music = c.command == LetterCommand::kGif || c.command == LetterCommand::kHtml;
      if (c.command == LetterCommand::kGif)
        sub->add_option("--speed", g.speed,
                        "one key every 5 frames of 70 Hz, times X (0.01-100, default 1)")
            ->type_name("X");
      if (picture) {
        sub->add_option("--font", g.font, "0-19 or a name in Change Charset (default 4, Brush)")
            ->type_name("N|NAME");
        sub->add_option("--scale", g.scale, "1-8 (default 1)")->type_name("N");
        sub->add_flag("--no-stars", g.noStars, "the page without the star field");
      }
      if (c.command == LetterCommand::kText)
        sub->add_option("--html", g.html, "the page again, each character in its ink")
            ->type_name("OUT.html");
      if (c.command == LetterCommand::kGif)
        sub->add_option("--audio", g.audio, "the music of the same run")->type_name("OUT.wav");
      if (c.command == LetterCommand::kHtml) {
        sub->add_option("--font", g.font, "0-19 or a name in Change Charset (default 4, Brush)")
            ->type_name("N|NAME");
        sub->add_option("--title", g.title, "the page's title (default: the letter's file name)")
            ->type_name("T");
      }
      if (music) {
        sub->add_option("--player", g.player, "through the Sound Blaster (default) or UltraSound")
            ->type_name("sb|gus");
        sub->add_option("--song", g.song, "the music's song (default: the default song)")
            ->type_name("FILE");
      }
    }
  }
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

namespace {

// Reads what was given for the chosen command into o; the first thing it cannot use is refused.
void ReadGiven(const CommandName& command, const CLI::App& sub, const Given& g, LetterOptions& o) {
  using command_line::Refuse;
  for (const std::string& extra : sub.remaining()) {
    if (extra.size() > 1 && extra[0] == '-')
      Refuse("option " + extra + " does not go with " + command.name);
    Refuse("too many names: \"" + extra + "\"");
  }
  o.command = command.command;
  o.letter = g.letter;
  o.out = g.out;
  const auto value = [&](const char* name, const std::string& text) {
    if (sub.get_option_no_throw(name) == nullptr || sub.count(name) == 0) return false;
    if (text.empty()) Refuse(std::string("option ") + name + " needs a value");
    return true;
  };
  if (value("--font", g.font)) {
    o.font = WholeNumber(g.font);
    if (!o.font) o.font = FontByName(g.font);
    if (!o.font || *o.font < 0 || *o.font >= kFonts)
      Refuse("--font takes a number 0-19 or a name of the charset list, not \"" + g.font + "\"");
  }
  if (value("--scale", g.scale)) {
    const auto scale = WholeNumber(g.scale);
    if (!scale || *scale < 1 || *scale > kMaxScale) Refuse("--scale takes 1 to 8");
    o.scale = *scale;
  }
  if (value("--speed", g.speed)) {
    const auto speed = Number(g.speed);
    if (!speed || !(*speed >= kMinSpeed && *speed <= kMaxSpeed))
      Refuse("--speed takes a number from 0.01 to 100");
    o.speed = *speed;
  }
  if (value("--player", g.player)) {
    if (g.player == "sb")
      o.player = MusicPlayer::kSoundBlaster;
    else if (g.player == "gus")
      o.player = MusicPlayer::kUltraSound;
    else
      Refuse("--player takes sb or gus");
    o.playerGiven = true;
  }
  if (value("--html", g.html)) o.html = g.html;
  if (value("--audio", g.audio)) o.audio = g.audio;
  if (value("--song", g.song)) o.song = g.song;
  if (value("--title", g.title)) o.title = g.title;
  o.noStars = g.noStars;
  if (o.letter.empty()) Refuse("the letter is missing");
  if (command.out && o.out.empty()) Refuse("the output file is missing");
  if (o.command == LetterCommand::kGif && o.audio.empty() && (o.playerGiven || !o.song.empty()))
    Refuse("--player and --song choose the music of --audio, which is missing");
}

}  // namespace

ParsedLetterOptions ParseLetterOptions(int argc, char** argv) {
  ParsedLetterOptions parsed;
  Description d;
  const auto fail = [&](const std::string& why) {
    parsed.error = why;
    parsed.text = command_line::MistakeText(d.app, why);
    return parsed;
  };
  // The command comes first; anything else in its place is named as it stands. --help anywhere
  // asks for the help.
  bool help = false;
  for (int i = 1; i < argc; ++i)
    help = help || std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h";
  const CommandName* command = nullptr;
  for (const CommandName& c : kCommands)
    if (argc > 1 && std::string_view(argv[1]) == c.name) command = &c;
  if (help && !command) {
    parsed.help = true;
    parsed.text = command_line::HelpText(d.app);
    return parsed;
  }
  if (argc < 2) return fail("a command is needed: png, text, gif, html or info");
  if (!command) return fail("unknown command \"" + std::string(argv[1]) + "\"");
  try {
    d.app.parse(argc, argv);
    ReadGiven(*command, *d.commands[command - kCommands], d.given, parsed.options);
  } catch (const CLI::CallForHelp&) {
    parsed.help = true;
    parsed.text = command_line::HelpText(d.app);
  } catch (const CLI::ParseError& e) {
    return fail(e.what());
  }
  return parsed;
}
