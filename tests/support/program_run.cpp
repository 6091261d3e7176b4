// The whole-program runs shared by the letter and tool tests.
#include "tests/support/program_run.h"

#include "tests/support/spawn.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

void ProgramRunTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info->name();
  for (char& c : name)
    if (c == '/') c = '_';  // a parameterised name would otherwise leave a folder behind
  work_ = fs::temp_directory_path() / (prefix_ + "_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(work_);
  drive_ = work_ / "drive";
  fs::create_directories(drive_);
  const fs::path datafile = fs::path(QUILLBOX_BINARY_DIR) / "Datafile.qbx";
  if (fs::exists(datafile)) fs::copy_file(datafile, drive_ / "Datafile.qbx");
}

void ProgramRunTest::TearDown() {
  // A test may have taken the owner's rights away from the folder.
  std::error_code ec;
  fs::permissions(work_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(work_, ec);
}

std::vector<std::string> ProgramRunTest::ProgramArguments(const std::string& keys,
                                                          int maxFrames) const {
  const fs::path keysFile = work_ / "keys.txt";
  std::ofstream(keysFile) << keys;
  return {std::string(QUILLBOX_BINARY_DIR) + "/quillbox",
          "--headless",
          "--seed",
          "7",
          "--drive-c",
          drive_.string(),
          "--keys",
          keysFile.string(),
          "--max-frames",
          std::to_string(maxFrames)};
}

int ProgramRunTest::Launch(std::vector<std::string> args, const std::string& log,
                           const std::function<void()>& inChild) {
  return testkit::Spawn(args, log, {{}, false, inChild});
}

int ProgramRunTest::Wait(int pid) {
  return testkit::WaitForExit(pid);
}

ProgramRun ProgramRunTest::RunProgram(std::vector<std::string> args,
                                      const std::function<void()>& inChild) const {
  ProgramRun run;
  const fs::path log = work_ / "output.txt";
  const int pid = Launch(std::move(args), log.string(), inChild);
  if (pid <= 0) return run;
  run.exitCode = Wait(pid);
  std::ifstream in(log);
  run.output.assign(std::istreambuf_iterator<char>(in), {});
  return run;
}

std::vector<uint8_t> ProgramRunTest::ReadDriveFile(const std::string& name) const {
  return ReadBytes(drive_ / name);
}

void ProgramRunTest::WriteDriveFile(const std::string& name,
                                    const std::vector<uint8_t>& bytes) const {
  std::ofstream(drive_ / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::string ProgramRunTest::DumpLine(const std::string& name) const {
  return "dump " + (work_ / name).string() + "\n";
}

std::vector<uint8_t> ProgramRunTest::Dump(const std::string& name) const {
  return ReadBytes(work_ / name);
}

std::vector<int32_t> ProgramRunTest::MixedAudio() const {
  const std::vector<uint8_t> file = ReadBytes(work_ / "audio.wav");
  std::vector<int32_t> mono;
  size_t at = 12;
  while (at + 8 <= file.size()) {
    uint32_t size = 0;
    std::memcpy(&size, &file[at + 4], 4);
    if (std::memcmp(&file[at], "data", 4) == 0) {
      for (size_t i = at + 8; i + 4 <= file.size() && i < at + 8 + size; i += 4) {
        int16_t left = 0;
        int16_t right = 0;
        std::memcpy(&left, &file[i], 2);
        std::memcpy(&right, &file[i + 2], 2);
        mono.push_back(left + right);
      }
      break;
    }
    at += 8 + size;
  }
  return mono;
}
