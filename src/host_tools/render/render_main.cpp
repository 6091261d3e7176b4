// quillbox-render SONG OUT.wav --player sb|gus [--card sb2|sbpro|sb16] [--seconds N] [--raw]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host_tools/render/render.h"

namespace {

struct Player {
  const char* name;
  int (*render)(const RenderOptions&);
};
constexpr Player kPlayers[] = {
    {"sb", RenderWithSoundBlaster},
    {"gus", RenderWithUltraSound},
};

int Usage() {
  std::fprintf(stderr,
               "usage: quillbox-render SONG OUT.wav --player sb|gus [--card sb2|sbpro|sb16] "
               "[--seconds N] [--raw]\n");
  return kRenderSongNotLoaded;
}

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

}  // namespace

int main(int argc, char** argv) {
  RenderOptions options;
  std::string player;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--player" && hasValue) {
      player = argv[++i];
    } else if (arg == "--card" && hasValue) {
      if (!ParseCard(argv[++i], options.sbCard)) return Usage();
    } else if (arg == "--seconds" && hasValue) {
      char* end = nullptr;
      options.seconds = std::strtod(argv[++i], &end);
      if (!end || *end != '\0' || !(options.seconds > 0) || options.seconds > 36000) return Usage();
    } else if (arg == "--raw") {
      options.raw = true;
    } else if (!arg.empty() && arg[0] != '-' && positional < 2) {
      (positional++ == 0 ? options.song : options.out) = std::string(arg);
    } else {
      return Usage();
    }
  }
  if (positional != 2 || player.empty()) return Usage();
  for (const Player& p : kPlayers)
    if (player == p.name) return p.render(options);
  std::fprintf(stderr, "quillbox-render: unknown player \"%s\"\n", player.c_str());
  return Usage();
}
