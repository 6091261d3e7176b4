// The whole-program runs of the integration tests.
#include "tests/integration/program_run.h"

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {
std::vector<uint8_t> ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

void IntegrationRun::SetUp() {
  ProgramRunTest::SetUp();
  for (const char* file : {"Datafile.qbx", "Datamod.QBX"}) {
    const fs::path built = fs::path(QUILLBOX_BINARY_DIR) / file;
    ASSERT_TRUE(fs::exists(built)) << built;
    if (!fs::exists(drive_ / file)) fs::copy_file(built, drive_ / file);
  }
}

ProgramRun IntegrationRun::Run(const std::string& script, const std::vector<std::string>& options,
                               int maxFrames) const {
  std::vector<std::string> args = ProgramArguments(script, maxFrames);
  args.insert(args.end(), options.begin(), options.end());
  return RunProgram(std::move(args));
}

std::vector<uint8_t> IntegrationRun::ReadWorkFile(const std::string& name) const {
  return ReadAll(work_ / name);
}

MachineDump ReadDump(const fs::path& file) {
  const auto bytes = ReadAll(file);
  MachineDump dump;
  constexpr size_t kVideo = 6 * 65536;
  if (bytes.size() < kVideo + 768) return dump;
  dump.video.assign(bytes.begin(), bytes.begin() + kVideo);
  dump.dac.assign(bytes.begin() + kVideo, bytes.begin() + kVideo + 768);
  return dump;
}

std::string MenuDownTo(int entry) {
  std::string lines;
  for (int k = 1; k < entry; ++k) lines += "key Down\nwait 1\n";
  return lines;
}

std::string ExitFromMenu() {
  return MenuDownTo(7) + "wait 2\nkey Enter\n";
}
