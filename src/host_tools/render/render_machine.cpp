// The machine, song lookup, playing loop and WAV output shared by the players' render functions.
#include "host_tools/render/render_machine.h"

#include <cstdio>
#include <utility>

#include "platform/pc.h"

namespace fs = std::filesystem;

std::optional<fs::path> FindRenderSong(const RenderOptions& options) {
  std::error_code error;
  const fs::path song = fs::absolute(options.song, error);
  if (error || !fs::is_regular_file(song, error)) {
    std::fprintf(stderr, "quillbox-render: cannot load %s: file not found\n", options.song.c_str());
    return std::nullopt;
  }
  // The output is opened before the song is read, so the song as OUT would be lost.
  if (fs::equivalent(song, options.out, error)) {
    std::fprintf(stderr, "quillbox-render: %s would overwrite the song\n", options.out.c_str());
    return std::nullopt;
  }
  return song;
}

platform::MachineConfig RenderMachineConfig(const RenderOptions& options, const fs::path& song) {
  platform::MachineConfig config;
  config.headless = true;
  config.driveC = song.parent_path().string();
  config.sbModel = platform::SbModel::kNone;
  config.gusModel = platform::GusModel::kNone;
  config.cardLevel = options.cardLevel;
  return config;
}

RenderMachine::RenderMachine(const RenderOptions& options, platform::MachineConfig config)
    : options_(options), machine_(std::move(config)), frames_(2 * 4096) {
  // A raw render writes the card's own stream: the mix is never made.
  if (options_.raw) machine_.SetMixWanted(false);
}

bool RenderMachine::OpenOutput() {
  if (!options_.raw && !mixed_.Open(options_.out, machine_.mixRate(), 2, 16)) {
    std::fprintf(stderr, "quillbox-render: cannot write %s\n", options_.out.c_str());
    return false;
  }
  return true;
}

std::string RenderMachine::DosNameOf(const fs::path& host) {
  pc::FindData found;
  std::error_code error;
  for (int rc = pc::DosFindFirst("*.*", 0, found); rc == 0; rc = pc::DosFindNext(found))
    if (fs::equivalent(machine_.HostPath(found.name), host, error)) return found.name;
  return host.filename().string();
}

void RenderMachine::Play() {
  const auto stepMs = 100u;
  const auto steps = static_cast<uint64_t>(options_.seconds * 1000 / stepMs + 0.5);
  for (uint64_t step = 1; step <= steps; ++step) {
    pc::DelayMs(stepMs);
    PullAudio();
    if (steps >= 100 && step % 50 == 0)
      std::fprintf(stderr, "\rquillbox-render: %.0f of %.0f s", step * stepMs / 1000.0,
                   options_.seconds);
  }
  if (steps >= 100) std::fprintf(stderr, "\n");
}

void RenderMachine::PullAudio() {
  // With --raw the card writes its own stream and the mix is not wanted.
  if (options_.raw) return;
  for (;;) {
    const size_t got = machine_.PullMix(frames_.data(), frames_.size() / 2);
    if (got == 0) return;
    mixed_.Write(frames_.data(), got * 2 * sizeof(int16_t));
  }
}

void RenderMachine::DiscardOutput() {
  mixed_.Close();
  std::error_code ignored;
  fs::remove(options_.out, ignored);
}
