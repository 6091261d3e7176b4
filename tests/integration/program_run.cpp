// The headless program runs of the whole-program tests.
#include "tests/integration/program_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {
std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

std::vector<uint8_t> ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

void ProgramRun::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  work_ = fs::temp_directory_path() / ("qbx_program_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(work_);
  drive_ = work_ / "drive";
  fs::create_directories(drive_);
  for (const char* file : {"Datafile.qbx", "Datamod.QBX"}) {
    const fs::path built = fs::path(QUILLBOX_BINARY_DIR) / file;
    ASSERT_TRUE(fs::exists(built)) << built;
    fs::copy_file(built, drive_ / file);
  }
}

void ProgramRun::TearDown() {
  std::error_code ec;
  fs::remove_all(work_, ec);
}

ProgramResult ProgramRun::Run(const std::string& script, const std::vector<std::string>& options,
                              int maxFrames) {
  const fs::path keys = work_ / "keys.txt";
  std::ofstream(keys) << script;
  std::string command = Quoted(std::string(QUILLBOX_BINARY_DIR) + "/quillbox") +
                        " --headless --seed 7 --drive-c " + Quoted(drive_.string()) + " --keys " +
                        Quoted(keys.string()) + " --max-frames " + std::to_string(maxFrames);
  for (const auto& o : options) command += " " + Quoted(o);
  command += " </dev/null >" + Quoted((work_ / "output.txt").string()) + " 2>&1";
  const int status = std::system(command.c_str());
  ProgramResult result;
  if (status != -1 && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  const auto out = ReadAll(work_ / "output.txt");
  result.output.assign(out.begin(), out.end());
  return result;
}

void ProgramRun::WriteDriveFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::ofstream out(drive_ / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ProgramRun::ReadWorkFile(const std::string& name) const {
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
