// The machine, song lookup, playing loop and WAV output shared by the players' render functions.
#include "host_tools/render/render_machine.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/dos/write_protection.h"
#include "platform/hosts/install_paths.h"
#include "platform/hosts/output_file.h"
#include "platform/pc.h"

namespace host_tools {

namespace fs = std::filesystem;

namespace {

// A second of the mix and a little more: what PullAudio takes in one go.
constexpr size_t kPullFrames = 48000;

// A song named by a relative path that the current folder lacks is looked for beside the tool,
// then in the shipped folder of an installed tool (the default song, MUSIC/...).
fs::path LocateSong(const std::string& given) {
  std::error_code error;
  const fs::path path(given);
  if (path.is_absolute() || fs::exists(path, error)) return fs::absolute(path, error);
  std::vector<fs::path> folders;
  if (const fs::path self = platform::ThisExecutable(); !self.empty()) {
    folders.push_back(self.parent_path());
    if (const auto shipped = platform::ShippedFolderOf(self)) folders.push_back(*shipped);
  }
  folders.emplace_back("/usr/share/quillbox");
  for (const fs::path& folder : folders)
    if (fs::is_regular_file(folder / path, error)) return folder / path;
  return fs::absolute(path, error);
}

}  // namespace

std::optional<fs::path> FindRenderSong(const RenderOptions& options) {
  std::error_code error;
  const fs::path song = LocateSong(options.song);
  if (error || !fs::is_regular_file(song, error)) {
    std::fprintf(stderr, "quillbox-render: cannot load %s: file not found\n", options.song.c_str());
    return std::nullopt;
  }
  const auto refuse = [&](const std::string& why) {
    std::fprintf(stderr, "quillbox-render: %s\n", why.c_str());
    return std::nullopt;
  };
  std::string why;
  if (!platform::OutputFile(options.out).Check(why))
    return refuse("cannot write " + options.out + ": " + why);
  // The output is opened before the song is read, so the song as OUT would be lost.
  if (platform::SamePath(song.string(), options.out))
    return refuse(options.out + " would overwrite the song");
  platform::WriteProtection shipped = platform::WriteProtection::ShippedIn(song.parent_path());
  shipped.Add(platform::WriteProtection::ShippedIn(fs::current_path(error)));
  if (const fs::path self = platform::ThisExecutable(); !self.empty()) {
    shipped.Add(platform::WriteProtection::ShippedIn(self.parent_path()));
    if (const auto installed = platform::ShippedFolderOf(self)) shipped.Protect(*installed);
  }
  shipped.Protect("/usr/share/quillbox");
  if (shipped.Refuses(fs::path(options.out)))
    return refuse(options.out + " would overwrite a file of the program");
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
    : options_(options), machine_(std::move(config)), frames_(2 * kPullFrames) {
  // A raw render writes the card's own stream: the mix is never made.
  if (options_.raw) machine_.SetMixWanted(false);
}

bool RenderMachine::OpenOutput() {
  framesWanted_ = static_cast<uint64_t>(options_.seconds * machine_.mixRate() + 0.5);
  if (!options_.raw && !mixed_.Open(options_.out, machine_.mixRate(), 2, 16)) {
    std::fprintf(stderr, "quillbox-render: cannot write %s: %s\n", options_.out.c_str(),
                 mixed_.error().c_str());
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
    // The mix a second at a time: the file gets it in writes of their own, without a copy.
    if (step % 10 == 0 || step == steps) PullAudio();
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
    // What the mixer made past the end asked for is left out.
    const auto kept = static_cast<size_t>(std::min<uint64_t>(got, framesWanted_ - framesWritten_));
    mixed_.Write(frames_.data(), kept * 2 * sizeof(int16_t));
    framesWritten_ += kept;
  }
}

bool RenderMachine::Finish() {
  bool ok = machine_.EndRecordings("quillbox-render");
  if (options_.raw) return ok;
  // A mix that came out short ends in silence, so the file is as long as asked for.
  std::fill(frames_.begin(), frames_.end(), int16_t{0});
  while (framesWritten_ < framesWanted_) {
    const auto n =
        static_cast<size_t>(std::min<uint64_t>(frames_.size() / 2, framesWanted_ - framesWritten_));
    mixed_.Write(frames_.data(), n * 2 * sizeof(int16_t));
    framesWritten_ += n;
  }
  if (!mixed_.Close()) {
    std::fprintf(stderr, "quillbox-render: cannot write %s: %s\n", options_.out.c_str(),
                 mixed_.error().c_str());
    ok = false;
  }
  return ok;
}

void RenderMachine::DiscardOutput() {
  mixed_.Discard();
  machine_.DiscardRecordings();
}

}  // namespace host_tools
