// Reading the command line. Every option takes "--name value" or "--name=value"; the values are
// read here, the names, the help and the mistakes by the shared command-line style.
#include "platform/hosts/host_options.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <system_error>

#include "command_line/command_line.h"
#include "platform/audio/audio_mixer.h"

namespace platform {

namespace {

// Reads the whole of text as one number of type T; anything left over makes it fail.
// std::from_chars skips no spaces, takes no plus sign, and reports a value too large for T instead
// of wrapping it. On failure out may already be changed, since "12x" stores 12 before the leftover
// is noticed, so callers must not use it then.
template <class T>
bool ParseNumber(std::string_view text, T& out, int base = 10) {
  if (text.empty()) return false;
  // std::from_chars knows no 0x prefix and would stop at the x, so it is taken off first; with the
  // h suffix also dropped, "220", "0x220" and "220h" all give 0x220. A bare "0x" leaves nothing to
  // read and fails.
  if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) text.remove_prefix(2);
  if (base == 16 && (text.ends_with("h") || text.ends_with("H"))) text.remove_suffix(1);
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return ec == std::errc{} && ptr == text.data() + text.size();
}

// A level in dB from kMinVolumeDb to kMaxVolumeDb ("-6", "+3", "1.5").
bool ParseDecibels(std::string_view text, double& out) {
  if (text.starts_with("+")) text.remove_prefix(1);
  if (text.empty() || text.starts_with("+")) return false;
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || ptr != text.data() + text.size()) return false;
  // Written as a negated test so that NaN, which std::from_chars accepts as "nan", fails the
  // comparisons and is refused; "inf" falls outside the range. out is assigned only after this, so
  // a refused level leaves it as it was.
  if (!(value >= kMinVolumeDb && value <= kMaxVolumeDb)) return false;
  out = value;
  return true;
}

// Splits the text at commas and reads each item as LO-HI or a single port, in hexadecimal:
// "220-22F,388" gives 0x220 to 0x22F and then 0x388 to 0x388. Ranges are appended in the order
// given, neither sorted nor merged. When a later item is bad, the earlier ranges are already in
// out, so the result counts only when this returns true.
bool ParsePortRanges(std::string_view text, std::vector<PortRange>& out) {
  while (!text.empty()) {
    const size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    // Moves past the comma before the item is read. An empty item before a comma fails in
    // ParseNumber, while a comma at the very end leaves nothing to read and ends the loop.
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    const size_t dash = item.find('-');
    PortRange r;
    if (!ParseNumber(item.substr(0, dash), r.low, 16)) return false;
    r.high = r.low;
    if (dash != std::string_view::npos && !ParseNumber(item.substr(dash + 1), r.high, 16))
      return false;
    if (r.high < r.low) return false;
    out.push_back(r);
  }
  return !out.empty();
}

// What the command line gave, as text, before its values are read.
struct Given {
  bool help = false;
  std::string driveC, keys, ioLog, audioOut, sbOut, gusOut;
  std::string volume, sbGain, gusGain, stereoWidth, windowsAl, seed, scale, maxFrames, ioLogPorts;
  std::string aspect, sbCard, sbPort, sbIrq, gusCard, gusPort, gusRam, cardLevel;
  std::vector<std::string> env;
  std::string settingsFile;
  bool writeSettings = false;
};

// The groups a settings file keeps (the headless runs' instruments belong to one run each).
constexpr const char* kSettingGroups[] = {"The machine", "The sound cards", "The levels"};
constexpr const char* kSettingsGroup = "Settings";

// The options, in the groups --help shows them in. Options given are found through app.count.
void DescribeOptions(CLI::App& app, MachineConfig& c, Given& g) {
  command_line::SetStyle(app);
  // --help is an option like the others here: a bad option beside it is still refused.
  app.set_help_flag();
  app.add_flag("-h,--help", g.help, "show this text");
  app.footer(
      "In the window, Ctrl+F5 saves the picture as quillbox-NNNN.png in the current folder;\n"
      "Ctrl+F11 and Ctrl+F12 lower and raise the master volume by 2 dB; Alt+Pause pauses the\n"
      "machine and resumes it; holding Alt+F12 runs it up to 8 times faster, music muted.\n"
      "A headless run whose script is used up goes on until the program ends by itself;\n"
      "give --max-frames to bound it.");

  // The group titles are compared as text with kSettingGroups in ParseOptions, so a title changed
  // here must be changed there too, or its options would no longer be marked as written.
  const char* machine = "The machine";
  app.add_option("--drive-c", g.driveC, "host folder mounted as drive C: (default: .)")
      ->type_name("DIR")
      ->group(machine);
  // A vector option may take several values after one name; expected(1) and
  // allow_extra_args(false) hold each --env to one, so the argument after it is not swallowed, and
  // TakeAll keeps the values of repeated options in order.
  app.add_option("--env", g.env, "set a DOS environment variable (repeatable)")
      ->type_name("NAME=VALUE")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->group(machine);
  app.add_option("--windows-al", g.windowsAl,
                 "AL left by the Windows enhanced-mode query (default 00)")
      ->type_name("HEX")
      ->group(machine);
  app.add_option("--seed", g.seed, "seed of the random generator")->type_name("N")->group(machine);
  app.add_option("--scale", g.scale, "window scale, 1-8 (default 2)")
      ->type_name("N")
      ->group(machine);
  app.add_option("--aspect", g.aspect, "show the 640x400 picture on a 4:3 screen (640x480)")
      ->type_name("[4:3]")
      ->expected(0, 1)
      ->group(machine);
  // A switch has no text to check, so parsing stores it straight into the config, as it does for
  // --stats and --headless; ReadValues has no step for these.
  app.add_flag("--fullscreen", c.fullscreen, "start in fullscreen (Alt+Enter toggles)")
      ->group(machine);
  app.add_flag("--stats", c.stats,
               "at exit, one line on stderr: wall time, frames, pictures shown, audio underruns "
               "and queue depth (headless: frames, virtual and wall time)")
      ->group(machine);

  const char* cards = "The sound cards";
  app.add_option("--sb-card", g.sbCard, "Sound Blaster model (default sb16)")
      ->type_name("none|sb2|sbpro|sb16")
      ->group(cards);
  app.add_option("--sb-port", g.sbPort, "Sound Blaster base port (default 220)")
      ->type_name("HEX")
      ->group(cards);
  app.add_option("--sb-irq", g.sbIrq, "Sound Blaster interrupt line (default 5)")
      ->type_name("2|3|5|7")
      ->group(cards);
  app.add_option("--sb-out", g.sbOut, "write the Sound Blaster's own output")
      ->type_name("FILE.wav")
      ->group(cards);
  app.add_option("--gus-card", g.gusCard, "UltraSound (default gus)")
      ->type_name("none|gus")
      ->group(cards);
  app.add_option("--gus-port", g.gusPort, "UltraSound base port (default 240)")
      ->type_name("HEX")
      ->group(cards);
  app.add_option("--gus-ram", g.gusRam, "UltraSound DRAM in KB (default 1024)")
      ->type_name("256|512|1024")
      ->group(cards);
  app.add_option("--gus-out", g.gusOut, "write the UltraSound's own output")
      ->type_name("FILE.wav")
      ->group(cards);

  const char* levels = "The levels";
  app.add_option("--volume", g.volume, "master volume, -60 to +24 (default 0)")
      ->type_name("DB")
      ->group(levels);
  app.add_option("--card-level", g.cardLevel,
                 "each card as loud as the others (default), or at its own mixer's level")
      ->type_name("matched|as-card")
      ->group(levels);
  app.add_option("--sb-gain", g.sbGain, "added to the Sound Blaster's level in the mix, -60 to +24")
      ->type_name("DB")
      ->group(levels);
  app.add_option("--gus-gain", g.gusGain, "added to the UltraSound's level in the mix, -60 to +24")
      ->type_name("DB")
      ->group(levels);
  app.add_option("--stereo-width", g.stereoWidth, "0 (mono) to 100 (as the cards play, default)")
      ->type_name("PERCENT")
      ->group(levels);

  const char* headless = "Headless runs";
  app.add_flag("--headless", c.headless, "no window; virtual time")->group(headless);
  app.add_option("--keys", g.keys, "key script (key, text, down, up, wait, shot, dump)")
      ->type_name("FILE")
      ->group(headless);
  app.add_option("--max-frames", g.maxFrames, "end the run after N frames (exit code 3)")
      ->type_name("N")
      ->group(headless);
  app.add_option("--io-log", g.ioLog, "log every port access")->type_name("FILE")->group(headless);
  app.add_option("--io-log-ports", g.ioLogPorts, "only these ports (hexadecimal)")
      ->type_name("LO-HI,...")
      ->group(headless);
  app.add_option("--audio-out", g.audioOut, "the mixed output, 44100 Hz 16-bit stereo")
      ->type_name("FILE.wav")
      ->group(headless);

  app.add_option("--config", g.settingsFile,
                 "read the settings from FILE and keep changes there (installed, the default is "
                 "~/.config/quillbox/quillbox.ini)")
      ->type_name("FILE")
      ->group(kSettingsGroup);
  app.add_flag("--write-config", g.writeSettings,
               "write the settings in effect, commented, to the settings file and end")
      ->group(kSettingsGroup);
}

// Reads the values given into the config; the first one that cannot be used is refused.
void ReadValues(const CLI::App& app, const Given& g, MachineConfig& c) {
  using command_line::Refuse;
  // True also for an option given with an empty value, so that empty text goes to the checks below
  // rather than passing as not given. A field whose option is absent keeps the value MachineConfig
  // started with.
  const auto given = [&](const char* name) { return app.count(name) > 0; };
  const auto file = [&](const char* name, const std::string& value, std::string& target) {
    if (!given(name)) return;
    if (value.empty()) Refuse(std::string(name) + " needs a file or folder name");
    target = value;
  };
  if (given("--aspect")) {
    // "--aspect" alone or "--aspect 4:3".
    if (!g.aspect.empty() && g.aspect != "4:3") Refuse("--aspect knows only 4:3");
    c.aspect = true;
  }
  file("--drive-c", g.driveC, c.driveC);
  file("--keys", g.keys, c.keysFile);
  file("--io-log", g.ioLog, c.ioLog);
  file("--audio-out", g.audioOut, c.audioOut);
  file("--sb-out", g.sbOut, c.sbOut);
  file("--gus-out", g.gusOut, c.gusOut);
  for (const auto& [name, value, target] : {std::tuple{"--volume", &g.volume, &c.volumeDb},
                                            std::tuple{"--sb-gain", &g.sbGain, &c.sbGainDb},
                                            std::tuple{"--gus-gain", &g.gusGain, &c.gusGainDb}}) {
    if (given(name) && !ParseDecibels(*value, *target))
      Refuse(std::string(name) + " needs a level in dB from -60 to +24");
  }
  if (given("--card-level")) {
    if (g.cardLevel == "matched")
      c.cardLevel = CardLevel::kMatched;
    else if (g.cardLevel == "as-card")
      c.cardLevel = CardLevel::kAsCard;
    else
      Refuse("--card-level needs matched or as-card");
  }
  if (given("--stereo-width") &&
      (!ParseNumber(g.stereoWidth, c.stereoWidth) || c.stereoWidth < 0 || c.stereoWidth > 100))
    Refuse("--stereo-width needs a percentage from 0 to 100");
  for (const std::string& value : g.env) {
    // Splits at the first equals sign, so "A=B=C" gives A the value "B=C", and "A=" gives it an
    // empty value. Text with no equals sign or no name is refused. A name given twice is appended
    // twice, in order.
    const size_t eq = value.find('=');
    if (eq == std::string::npos || eq == 0) Refuse("--env needs NAME=VALUE");
    c.env.emplace_back(value.substr(0, eq), value.substr(eq + 1));
  }
  if (given("--windows-al") && !ParseNumber(g.windowsAl, c.windowsAl, 16))
    Refuse("--windows-al needs a hexadecimal byte");
  if (given("--seed")) {
    // ParseNumber takes its range from the type of its target, so this local variable sets it:
    // 4294967295 is accepted, 4294967296 and -1 are refused. c.seed is touched only when --seed
    // was given.
    uint32_t seed = 0;
    if (!ParseNumber(g.seed, seed)) Refuse("--seed needs a number");
    c.seed = seed;
  }
  if (given("--scale") && (!ParseNumber(g.scale, c.scale) || c.scale < 1 || c.scale > 8))
    Refuse("--scale needs a number from 1 to 8");
  if (given("--max-frames")) {
    uint64_t frames = 0;
    if (!ParseNumber(g.maxFrames, frames)) Refuse("--max-frames needs a number");
    c.maxFrames = frames;
  }
  if (given("--io-log-ports") && !ParsePortRanges(g.ioLogPorts, c.ioLogPorts))
    Refuse("--io-log-ports needs LO-HI,... in hexadecimal");
  if (given("--sb-card")) {
    if (g.sbCard == "none")
      c.sbModel = SbModel::kNone;
    else if (g.sbCard == "sb2")
      c.sbModel = SbModel::kSb2;
    else if (g.sbCard == "sbpro")
      c.sbModel = SbModel::kSbPro;
    else if (g.sbCard == "sb16")
      c.sbModel = SbModel::kSb16;
    else
      Refuse("--sb-card needs none, sb2, sbpro or sb16");
  }
  // The ports the cards' jumpers offer; ULTRASND names its port by one digit.
  for (const bool sb : {true, false}) {
    const char* name = sb ? "--sb-port" : "--gus-port";
    uint16_t& port = sb ? c.sbPort : c.gusPort;
    const uint16_t highest = sb ? 0x280 : 0x260;
    // The port is read as hexadecimal, so "220" means 0x220. A base port must end in a zero digit:
    // 225 fails the mask test, since 0x225 & 0x0F is 5. 270 is allowed for the Sound Blaster,
    // whose highest is 280, and refused for the UltraSound, whose highest is 260.
    if (given(name) && (!ParseNumber(sb ? g.sbPort : g.gusPort, port, 16) || port < 0x210 ||
                        port > highest || (port & 0x0F) != 0))
      Refuse(std::string(name) + (sb ? " needs 210, 220, ... 280" : " needs 210, 220, ... 260"));
  }
  if (given("--sb-irq") && (!ParseNumber(g.sbIrq, c.sbIrq) ||
                            (c.sbIrq != 2 && c.sbIrq != 3 && c.sbIrq != 5 && c.sbIrq != 7)))
    Refuse("--sb-irq needs 2, 3, 5 or 7");
  if (given("--gus-card")) {
    if (g.gusCard == "none")
      c.gusModel = GusModel::kNone;
    else if (g.gusCard == "gus")
      c.gusModel = GusModel::kGus;
    else
      Refuse("--gus-card needs none or gus");
  }
  if (given("--gus-ram") && (!ParseNumber(g.gusRam, c.gusRamKb) ||
                             (c.gusRamKb != 256 && c.gusRamKb != 512 && c.gusRamKb != 1024)))
    Refuse("--gus-ram needs 256, 512 or 1024");
}

// The options' description, which --help prints and a mistake names the usage of.
struct Description {
  // The options in app hold references to config and given, and parsing writes through them. The
  // three therefore live in one object, which must stay where it was built while app is in use.
  CLI::App app{"Quillbox on the emulated PC, in a window or headless", "quillbox"};
  MachineConfig config;
  Given given;
  Description() { DescribeOptions(app, config, given); }
};

// The options that only the command line gives.
bool NeverKept(const std::string& name) {
  return name == "help" || name == "config" || name == "write-config";
}

}  // namespace

std::string OptionsHelp() {
  return command_line::HelpText(Description().app);
}

std::string OptionsMistake(const std::string& error) {
  return command_line::MistakeText(Description().app, error);
}

// Looks the name up among the same options the command line has, so a new option becomes a setting
// without a list to update. Those of the headless group pass as well, though ParseOptions does not
// mark them as written.
bool IsSetting(const std::string& name) {
  if (name.empty() || name.starts_with("-") || NeverKept(name)) return false;
  return Description().app.get_option_no_throw("--" + name) != nullptr;
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ParseOptions(static_cast<int>(argv.size()), argv.data());
}

ParsedOptions ParseOptions(int argc, const char* const* argv) {
  ParsedOptions out;
  Description d;
  try {
    // Parsing comes first, since it fills given with the text that ReadValues reads. Mistakes in
    // either step end in the handler below, so --help beside a bad option gives the error and
    // leaves out.help false.
    d.app.parse(argc, argv);
    ReadValues(d.app, d.given, d.config);
  } catch (const CLI::ParseError& e) {
    // Apart from the error, out still holds its defaults, so a half-read config never gets out.
    out.error = e.what();
    return out;
  }
  out.help = d.given.help;
  out.config = d.config;
  out.driveGiven = d.app.count("--drive-c") > 0;
  out.settingsFile = d.given.settingsFile;
  out.writeSettings = d.given.writeSettings;
  for (const CLI::Option* option : d.app.get_options()) {
    if (option->get_lnames().empty() || NeverKept(option->get_lnames().front())) continue;
    const std::string& group = option->get_group();
    const bool written = std::any_of(std::begin(kSettingGroups), std::end(kSettingGroups),
                                     [&](const char* g) { return group == g; });
    // results() holds the text as given, not a converted value, and is empty for an option that
    // was not given, so the settings list keeps such options too.
    std::vector<std::string> values = option->results();
    // "--aspect" alone means 4:3, which the file says.
    if (option->get_lnames().front() == "aspect")
      for (std::string& v : values) v = "4:3";
    out.settings.push_back(Setting{option->get_lnames().front(), option->get_description(), group,
                                   std::move(values), option->get_items_expected_max() == 0,
                                   written});
  }
  MachineConfig& c = out.config;
  // These checks span several options, so they wait until all are read. Unlike the early return
  // above, they leave config and settings filled in beside the error, so callers must look at
  // error first. When both checks fail, the second message replaces the first.
  if (!c.headless && (!c.keysFile.empty() || c.maxFrames || !c.audioOut.empty()))
    out.error = "--keys, --max-frames and --audio-out need --headless";
  // Ports not given count with their defaults: --sb-port 240 alone collides with the UltraSound's
  // default of 240, and adding --gus-card none lifts the conflict.
  if (c.sbModel != SbModel::kNone && c.gusModel != GusModel::kNone && c.sbPort == c.gusPort)
    out.error = "the Sound Blaster and the UltraSound cannot share a port: move one of them";
  return out;
}

}  // namespace platform
