// Parsing quillbox-letter's command line.
#include "host_tools/letter/letter_options.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "command_line/command_line.h"
#include "tools/charset_chooser.h"

namespace host_tools {

namespace {

constexpr int kFonts = 20;
constexpr int kMaxScale = 8;
constexpr double kMinSpeed = 0.01, kMaxSpeed = 100;
constexpr double kMaxHold = 600;
constexpr int kMaxLoops = 65536;  // the GIF's repeat count is 16 bits, less the first play
constexpr int kVideoScale = 2;    // whole 2 x 2 blocks keep 4:2:0 chroma sharp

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
    {"video", LetterCommand::kVideo, "OUT.webm|OUT.mp4",
     "the replay as a film with its music (VP9 and Opus, or H.264 and AAC)"},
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
    "folder, else from the folder of quillbox-letter, else from /usr/share/quillbox (installed).\n"
    "Long exports show their progress on stderr.\n"
    "Exit codes: 0 written, 1 a letter, data file or song that cannot be read, or a failed "
    "replay,\n"
    "2 a bad command line or an output that cannot be written (refused before any work).\n"
    "'quillbox-letter COMMAND --help' tells a command's options.";

// The command line as text, before its values are read.
struct Given {
  std::string letter, out;
  std::string font, scale, speed, player, html, audio, song, at, hold, loop, title;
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
      const bool moving = c.command == LetterCommand::kGif || c.command == LetterCommand::kVideo;
      const bool picture = moving || c.command == LetterCommand::kPng;
      if (c.command == LetterCommand::kPng)
        sub->add_option("--at", g.at,
                        "the page this many seconds into the replay (default: its end)")
            ->type_name("SECONDS");
      if (moving) {
        sub->add_option("--speed", g.speed,
                        "one key every 5 frames of 70 Hz, times X (0.01-100, default 1)")
            ->type_name("X");
        sub->add_option("--hold", g.hold, "seconds the last picture stands (0-600, default 3)")
            ->type_name("S");
      }
      if (picture) {
        sub->add_option("--font", g.font, "0-19 or a name in Change Charset (default 4, Brush)")
            ->type_name("N|NAME");
        sub->add_option("--scale", g.scale,
                        c.command == LetterCommand::kVideo
                            ? "1-8 (default 2; an odd scale needs 4:4:4 chroma, which fewer "
                              "players play)"
                            : "1-8 (default 1)")
            ->type_name("N");
        sub->add_flag("--no-stars", g.noStars, "the page without the star field");
      }
      if (c.command == LetterCommand::kText)
        sub->add_option("--html", g.html, "the page again, each character in its ink")
            ->type_name("OUT.html");
      if (c.command == LetterCommand::kGif) {
        sub->add_option("--loop", g.loop,
                        "play for ever (no value, or \"forever\") or N times in all (default 1)")
            ->type_name("[N]")
            ->expected(0, 1);
        sub->add_option("--audio", g.audio, "the music of the same run")->type_name("OUT.wav");
      }
      if (c.command == LetterCommand::kHtml || c.command == LetterCommand::kText)
        sub->add_option("--font", g.font,
                        c.command == LetterCommand::kText
                            ? "the font --html draws in: 0-19 or a name (default 4, Brush)"
                            : "0-19 or a name in Change Charset (default 4, Brush)")
            ->type_name("N|NAME");
      if (c.command == LetterCommand::kHtml) {
        sub->add_option("--title", g.title, "the page's title (default: the letter's file name)")
            ->type_name("T");
      }
      if (moving || c.command == LetterCommand::kHtml) {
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

bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && EqualIgnoringCase(text.substr(text.size() - end.size()), end);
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
  if (command.command == LetterCommand::kVideo && sub.count("--scale") == 0) o.scale = kVideoScale;
  if (value("--speed", g.speed)) {
    const auto speed = Number(g.speed);
    if (!speed || !(*speed >= kMinSpeed && *speed <= kMaxSpeed))
      Refuse("--speed takes a number from 0.01 to 100");
    o.speed = *speed;
  }
  if (value("--at", g.at)) {
    const auto at = Number(g.at);
    if (!at || !(*at >= 0 && *at < 1e9)) Refuse("--at takes a number of seconds from 0 on");
    o.at = *at;
  }
  if (value("--hold", g.hold)) {
    const auto hold = Number(g.hold);
    if (!hold || !(*hold >= 0 && *hold <= kMaxHold)) Refuse("--hold takes 0 to 600 seconds");
    o.hold = *hold;
  }
  if (sub.get_option_no_throw("--loop") != nullptr && sub.count("--loop") > 0) {
    const auto loops = WholeNumber(g.loop);
    if (g.loop.empty() || g.loop == "forever")
      o.loops = 0;
    else if (loops && *loops >= 1 && *loops <= kMaxLoops)
      o.loops = *loops;
    else
      Refuse("--loop takes forever or a number of plays from 1 to 65536");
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
  if (command.command == LetterCommand::kGif && o.audio.empty() &&
      (o.playerGiven || !o.song.empty()))
    Refuse("--player and --song choose the music of --audio, which is missing");
  if (command.command == LetterCommand::kVideo && !EndsWithIgnoringCase(o.out, ".webm") &&
      !EndsWithIgnoringCase(o.out, ".mp4"))
    Refuse("video writes OUT.webm (VP9 and Opus) or OUT.mp4 (H.264 and AAC), not \"" + o.out +
           "\"");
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
  if (argc < 2) return fail("a command is needed: png, text, gif, video, html or info");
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

}  // namespace host_tools
