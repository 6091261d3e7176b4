// The headless program runs of the letter tests.
#include "tests/letters/headless_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

extern char** environ;

const char* const kStartUp = "key N\nwait 3\nkey Space\nwait 10\n";
const char* const kExitFromMenu =
    "wait 5\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nwait 10\nkey Enter\n";

void HeadlessRun::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  work_ = fs::temp_directory_path() /
          ("qbx_letters_" + std::to_string(::getpid()) + "_" + info->name());
  fs::remove_all(work_);
  drive_ = work_ / "drive";
  fs::create_directories(drive_);
  const fs::path datafile = fs::path(QUILLBOX_BINARY_DIR) / "Datafile.qbx";
  if (fs::exists(datafile)) fs::copy_file(datafile, drive_ / "Datafile.qbx");
}

void HeadlessRun::TearDown() {
  std::error_code ec;
  fs::permissions(work_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(work_, ec);
}

std::vector<std::string> HeadlessRun::Arguments(const std::string& script, int maxFrames) {
  const fs::path keys = work_ / "keys.txt";
  std::ofstream(keys) << kStartUp << script;
  return {std::string(QUILLBOX_BINARY_DIR) + "/quillbox",
          "--headless",
          "--seed",
          "7",
          "--drive-c",
          drive_.string(),
          "--keys",
          keys.string(),
          "--max-frames",
          std::to_string(maxFrames)};
}

int HeadlessRun::Start(const std::string& script, int maxFrames, long fileSizeLimit) {
  std::vector<std::string> args = Arguments(script, maxFrames);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string log = fileSizeLimit > 0 ? "/dev/null" : (work_ / "output.txt").string();
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // The child: output to the log, no input, then the program.
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int in = ::open("/dev/null", O_RDONLY);
  if (out < 0 || in < 0) ::_exit(127);
  ::dup2(out, 1);
  ::dup2(out, 2);
  ::dup2(in, 0);
  if (fileSizeLimit > 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the program
    const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ::execve(argv[0], argv.data(), environ);
  ::_exit(127);
}

int HeadlessRun::Wait(int pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) return WEXITSTATUS(status);
  return -1;
}

RunResult HeadlessRun::Run(const std::string& script, int maxFrames) {
  RunResult result;
  const pid_t pid = Start(script, maxFrames);
  if (pid <= 0) return result;
  result.exitCode = Wait(pid);
  std::ifstream log(work_ / "output.txt");
  result.output.assign(std::istreambuf_iterator<char>(log), {});
  return result;
}

std::vector<uint8_t> HeadlessRun::ReadDriveFile(const std::string& name) const {
  std::ifstream in(drive_ / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void HeadlessRun::WriteDriveFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::ofstream(drive_ / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::string HeadlessRun::DumpLine(const std::string& name) const {
  return "dump " + (work_ / name).string() + "\n";
}

std::vector<uint8_t> HeadlessRun::VideoDump(const std::string& name) const {
  std::ifstream in(work_ / name, std::ios::binary);
  std::vector<uint8_t> dump{std::istreambuf_iterator<char>(in), {}};
  if (dump.size() >= 393216) dump.resize(393216);
  return dump;
}

namespace {
bool Star(uint8_t c) {
  return c >= 216 && c <= 248;
}
}  // namespace

size_t DifferencesOutsideStars(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                               size_t first, size_t end) {
  if (a.size() < end || b.size() < end) return end - first;
  size_t differences = 0;
  for (size_t i = first; i < end; ++i)
    if (a[i] != b[i] && !Star(a[i]) && !Star(b[i])) ++differences;
  return differences;
}

size_t InkPixels(const std::vector<uint8_t>& dump, size_t first, size_t end) {
  size_t ink = 0;
  for (size_t i = first; i < end && i < dump.size(); ++i)
    if (dump[i] >= 201 && dump[i] <= 215) ++ink;
  return ink;
}

size_t InkCells(const std::vector<uint8_t>& dump) {
  size_t cells = 0;
  for (size_t row = 9; row < 25; ++row) {
    for (size_t col = 0; col < 80; ++col) {
      bool ink = false;
      for (size_t r = 0; r < 16 && !ink; ++r) {
        const size_t line = 640 * (16 * row + r) + 8 * col;
        ink = InkPixels(dump, line, line + 8) > 0;
      }
      if (ink) ++cells;
    }
  }
  return cells;
}
