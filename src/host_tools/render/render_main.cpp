// quillbox-render SONG OUT.wav --player sb|gus [--card sb2|sbpro|sb16] [--seconds N] [--raw]
//                 [--card-level matched|as-card]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "command_line/command_line.h"
#include "host_tools/render/render.h"
#include "platform/audio/wav_writer.h"

using namespace host_tools;

namespace {

struct Player {
  const char* name;
  int (*render)(const RenderOptions&);
};
constexpr Player kPlayers[] = {
    {"sb", RenderWithSoundBlaster},
    {"gus", RenderWithUltraSound},
};

bool ParseCard(std::string_view text, platform::SbModel& model) {
  if (text == "sb2")
    model = platform::SbModel::kSb2;
  else if (text == "sbpro")
    model = platform::SbModel::kSbPro;
  else if (text == "sb16")
    model = platform::SbModel::kSb16;
  else
    return false;
  return true;
}

// A WAV file's sizes are 32-bit: the longest render that fits, the mix being 16-bit stereo at
// 44,100 Hz (a card's own stream is at most that).
constexpr int kMostSeconds = static_cast<int>(platform::WavWriter::kMaxDataBytes / (44100 * 4));

}  // namespace

int main(int argc, char** argv) {
  RenderOptions options;
  std::string player, card, seconds, cardLevel;
  CLI::App app{
      "Plays a MOD file through one of Quillbox's players on the emulated PC and writes "
      "what it heard as WAV.",
      "quillbox-render"};
  command_line::SetStyle(app);
  app.add_option("SONG", options.song,
                 "the MOD file (a relative name the current folder lacks: beside the tool, "
                 "else in /usr/share/quillbox)")
      ->required();
  app.add_option("OUT.wav", options.out, "the WAV file to write")->required();
  app.add_option("--player", player, "the player: sb or gus")->type_name("sb|gus")->required();
  app.add_option("--card", card, "the Sound Blaster model (default sb16)")
      ->type_name("sb2|sbpro|sb16");
  app.add_option("--seconds", seconds,
                 "how much of the song (default 60, at most " + std::to_string(kMostSeconds) +
                     ", which a WAV file's 4 GB hold)")
      ->type_name("N");
  app.add_flag("--raw", options.raw, "the card's own stream instead of the mix");
  app.add_option("--card-level", cardLevel,
                 "the card as loud as the others (default), or at its own mixer's level")
      ->type_name("matched|as-card");
  if (const auto code = command_line::Parse(app, argc, argv, kRenderSongNotLoaded)) return *code;

  const auto refuse = [&](const std::string& why) {
    std::fputs(command_line::MistakeText(app, why).c_str(), stderr);
    return kRenderSongNotLoaded;
  };
  if (app.count("--card") && !ParseCard(card, options.sbCard))
    return refuse("--card needs sb2, sbpro or sb16");
  if (app.count("--card-level")) {
    if (cardLevel == "matched")
      options.cardLevel = platform::CardLevel::kMatched;
    else if (cardLevel == "as-card")
      options.cardLevel = platform::CardLevel::kAsCard;
    else
      return refuse("--card-level needs matched or as-card");
  }
  if (app.count("--seconds")) {
    char* end = nullptr;
    options.seconds = std::strtod(seconds.c_str(), &end);
    if (seconds.empty() || !end || *end != '\0' || !(options.seconds > 0) ||
        options.seconds > kMostSeconds)
      return refuse("--seconds needs a number of seconds above 0, up to " +
                    std::to_string(kMostSeconds) + " (a WAV file holds at most 4 GB)");
  }
  for (const Player& p : kPlayers)
    if (player == p.name) return p.render(options);
  return refuse("unknown player \"" + player + "\"");
}
