#include "platform/dos/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/dos/dos_names.h"
#include "platform/dos/drive_layers.h"
#include "platform/machine/machine.h"

extern char** environ;

namespace platform {
namespace fs = std::filesystem;

namespace {

constexpr int kFirstHandle = 5;  // 0-4 are the standard handles of a DOS program
constexpr int kMaxOpenFiles = 250;
// Conventional memory below this paragraph belongs to the vectors, BIOS, DOS and the program.
constexpr uint32_t kArenaFirstParagraph = 0x0800;
constexpr uint32_t kArenaEndParagraph = 0xA000;

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

struct Dos::OpenFile {
  int fd = -1;
};

struct Dos::Search {
  std::vector<pc::FindData> results;
  size_t next = 0;
};

namespace {
// A folder as the drive's layers need it: absolute, links resolved where it exists.
fs::path CanonicalFolder(const std::string& folder) {
  if (folder.empty()) return {};
  std::error_code ec;
  fs::path path = fs::canonical(fs::absolute(folder), ec);
  return ec ? fs::absolute(folder).lexically_normal() : path;
}
}  // namespace

Dos::Dos(const MachineConfig& config, uint8_t* conventionalMemory)
    : layers_(std::make_unique<DriveLayers>(CanonicalFolder(config.driveC),
                                            CanonicalFolder(config.shippedFiles))),
      memory_(conventionalMemory) {
  // What the program ships lies in the shipped folder when there is one, else in the drive.
  if (config.shippedFiles.empty()) {
    writeProtection_ = WriteProtection::ShippedIn(layers_->own());
  } else {
    writeProtection_.Protect(CanonicalFolder(config.shippedFiles));
  }
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string_view entry(*e);
    size_t eq = entry.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    env_[UpperAscii(entry.substr(0, eq))] = std::string(entry.substr(eq + 1));
  }
  if (!env_.contains("COMSPEC")) {
    const char* shell = std::getenv("SHELL");
    env_["COMSPEC"] = shell != nullptr && *shell != '\0' ? shell : "/bin/sh";
  }
  if (config.gusModel != GusModel::kNone) {
    char value[32];
    std::snprintf(value, sizeof value, "%X,3,3,5,5", config.gusPort);
    env_["ULTRASND"] = value;
  }
  for (const auto& [name, value] : config.env) env_[UpperAscii(name)] = value;
}

Dos::~Dos() {
  for (auto& [handle, file] : files_) ::close(file->fd);
}

const fs::path& Dos::root() const {
  return layers_->own();
}

fs::path Dos::Resolve(std::string_view dosPath) const {
  auto parts = SplitDosPath(dosPath);
  if (!parts || parts->empty()) return {};
  return layers_->Locate(*parts).host;
}

pc::FileHandle Dos::Create(std::string_view path) {
  pc::FileHandle file = pc::kNoFile;
  CreateFile(path, O_TRUNC, file);
  return file;
}

int Dos::CreateNew(std::string_view path, pc::FileHandle& file) {
  file = pc::kNoFile;
  return CreateFile(path, O_EXCL, file);
}

int Dos::CreateFile(std::string_view path, int how, pc::FileHandle& file) {
  auto parts = SplitDosPath(path);
  if (!parts || parts->empty()) return pc::kDosPathNotFound;
  const DriveLayers::Place place = layers_->Locate(*parts);
  const fs::path& host = place.host;
  if (host.empty()) return pc::kDosPathNotFound;
  // The shipped files are never replaced, nor shadowed by a new file of their name.
  std::error_code ec;
  if (place.shipped)
    return how == O_EXCL && fs::exists(host, ec) ? pc::kDosFileExists : pc::kDosAccessDenied;
  if (files_.size() >= kMaxOpenFiles) return pc::kDosTooManyOpenFiles;
  // O_EXCL also refuses a link of that name, wherever it leads. An existing file is emptied only
  // once it is known to be one that may be written.
  const int fd = ::open(host.c_str(), O_RDWR | O_CREAT | (how & O_EXCL) | O_CLOEXEC, 0644);
  if (fd < 0) return errno == EEXIST ? pc::kDosFileExists : pc::kDosAccessDenied;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || writeProtection_.Refuses(info) ||
      ((how & O_TRUNC) != 0 && ::ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return pc::kDosAccessDenied;
  }
  file = AddHandle(fd);
  ++changes_;
  return 0;
}

pc::FileHandle Dos::AddHandle(int fd) {
  int handle = kFirstHandle;
  while (files_.contains(handle)) ++handle;
  files_[handle] = std::make_unique<OpenFile>(OpenFile{fd});
  return handle;
}

pc::FileHandle Dos::Open(std::string_view path, pc::OpenMode mode) {
  auto parts = SplitDosPath(path);
  if (!parts || parts->empty()) return pc::kNoFile;
  const DriveLayers::Place place = layers_->Locate(*parts);
  const fs::path& host = place.host;
  std::error_code ec;
  if (host.empty() || !fs::is_regular_file(host, ec) || files_.size() >= kMaxOpenFiles)
    return pc::kNoFile;
  if (place.shipped && mode != pc::OpenMode::kRead) return pc::kNoFile;  // read-only
  int flags = mode == pc::OpenMode::kRead    ? O_RDONLY
              : mode == pc::OpenMode::kWrite ? O_WRONLY
                                             : O_RDWR;
  int fd = ::open(host.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return pc::kNoFile;
  // DOS opens a read-only file for writing for nobody, root included.
  struct stat info {};
  if (mode != pc::OpenMode::kRead && (::fstat(fd, &info) != 0 || writeProtection_.Refuses(info))) {
    ::close(fd);
    return pc::kNoFile;
  }
  return AddHandle(fd);
}

bool Dos::SameFile(pc::FileHandle file, std::string_view path) const {
  auto it = files_.find(file);
  if (it == files_.end()) return false;
  const fs::path host = Resolve(path);
  struct stat opened {};
  struct stat named {};
  return !host.empty() && ::fstat(it->second->fd, &opened) == 0 &&
         ::stat(host.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

int32_t Dos::Read(pc::FileHandle file, void* buffer, uint32_t count) {
  auto it = files_.find(file);
  if (it == files_.end()) return -1;
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    ssize_t n = ::read(it->second->fd, out + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? static_cast<int32_t>(done) : -1;
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  return static_cast<int32_t>(done);
}

int32_t Dos::Write(pc::FileHandle file, const void* buffer, uint32_t count) {
  auto it = files_.find(file);
  if (it == files_.end()) return -1;
  const int fd = it->second->fd;
  ++changes_;
  if (count == 0) {
    // As on DOS: writing nothing ends the file at the current position.
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(fd, position) != 0) return -1;
    ::fdatasync(fd);
    return 0;
  }
  const auto* in = static_cast<const uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd, in + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<uint32_t>(n);
  }
  // Written through: what was typed survives a crash or a closed window.
  if (done > 0) ::fdatasync(fd);
  return done == 0 && count > 0 ? -1 : static_cast<int32_t>(done);
}

bool Dos::Seek(pc::FileHandle file, uint32_t position) {
  auto it = files_.find(file);
  return it != files_.end() && ::lseek(it->second->fd, position, SEEK_SET) >= 0;
}

int32_t Dos::FileSize(pc::FileHandle file) {
  auto it = files_.find(file);
  struct stat info {};
  if (it == files_.end() || ::fstat(it->second->fd, &info) != 0) return -1;
  return static_cast<int32_t>(std::min<off_t>(info.st_size, INT32_MAX));
}

bool Dos::AtEnd(pc::FileHandle file) {
  auto it = files_.find(file);
  if (it == files_.end()) return true;
  off_t position = ::lseek(it->second->fd, 0, SEEK_CUR);
  struct stat info {};
  return position < 0 || ::fstat(it->second->fd, &info) != 0 || position >= info.st_size;
}

void Dos::Close(pc::FileHandle file) {
  auto it = files_.find(file);
  if (it == files_.end()) return;
  ::close(it->second->fd);
  files_.erase(it);
}

int Dos::FindFirst(std::string_view pattern, uint8_t attributeMask, pc::FindData& found) {
  auto parts = SplitDosPath(pattern);
  if (!parts || parts->empty()) return 3;  // path not found
  std::string namePattern = UpperAscii(parts->back());
  parts->pop_back();
  const auto listing = layers_->List(*parts);
  if (!listing) return 3;

  auto search = std::make_unique<Search>();
  const bool allowHidden = (attributeMask & pc::kAttrHidden) != 0;
  const bool allowSystem = (attributeMask & pc::kAttrSystem) != 0;
  const bool allowDirectories = (attributeMask & pc::kAttrDirectory) != 0;
  auto offer = [&](const std::string& name, uint8_t attribute, uint32_t size) {
    if ((attribute & pc::kAttrHidden) && !allowHidden) return;
    if ((attribute & pc::kAttrSystem) && !allowSystem) return;
    if ((attribute & pc::kAttrDirectory) && !allowDirectories) return;
    if (!dosnames::MatchesPattern(name, namePattern)) return;
    search->results.push_back(pc::FindData{name, attribute, size, 0});
  };
  if (!listing->root) {
    offer(".", pc::kAttrDirectory, 0);
    offer("..", pc::kAttrDirectory, 0);
  }
  for (const auto& e : listing->entries) offer(e.dosName, e.attribute, e.size);
  if (search->results.empty()) return pc::kDosNoMoreFiles;

  uint32_t id = nextSearch_++;
  found = search->results[0];
  found.search = id;
  search->next = 1;
  searches_[id] = std::move(search);
  // Searches that are never finished must not pile up.
  while (searches_.size() > 64) searches_.erase(searches_.begin());
  return 0;
}

int Dos::FindNext(pc::FindData& found) {
  auto it = searches_.find(found.search);
  if (it == searches_.end()) return pc::kDosNoMoreFiles;
  Search& search = *it->second;
  if (search.next >= search.results.size()) {
    searches_.erase(it);
    return pc::kDosNoMoreFiles;
  }
  uint32_t id = found.search;
  found = search.results[search.next++];
  found.search = id;
  return 0;
}

std::string Dos::GetEnv(std::string_view name) const {
  auto it = env_.find(UpperAscii(name));
  return it == env_.end() ? std::string() : it->second;
}

namespace {

int RunAndWait(const std::string& hostProgram, const std::vector<std::string>& args,
               const fs::path& directory) {
  std::vector<char*> argv;
  std::string argv0 = hostProgram;
  argv.push_back(argv0.data());
  std::vector<std::string> copies = args;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    ::execv(hostProgram.c_str(), argv.data());
    ::_exit(127);
  }
  // The machine goes on while the program runs: the music plays, the window stays live.
  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return -1;
    struct timespec pause {
      0, 1000000
    };
    ::nanosleep(&pause, nullptr);
    if (HasCurrentMachine()) pc::DelayMs(1);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int Dos::Exec(std::string_view program, std::string_view commandLine) {
  // The program is a file of drive C:, or (the machine's COMSPEC) a host program by absolute path.
  std::string hostProgram;
  std::error_code ec;
  fs::path inside = Resolve(program);
  if (!inside.empty() && fs::is_regular_file(inside, ec)) {
    hostProgram = inside.string();
  } else if (!program.empty() && program.front() == '/' && fs::is_regular_file(program, ec)) {
    hostProgram = std::string(program);
  } else {
    return -1;
  }
  if (::access(hostProgram.c_str(), X_OK) != 0) return -1;
  // The command line becomes separate arguments; nothing of it goes through a shell.
  std::vector<std::string> args;
  std::string current;
  for (char c : commandLine) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!current.empty()) args.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) args.push_back(current);
  if (execRunner_ != nullptr) return execRunner_(hostProgram, args);
  return RunAndWait(hostProgram, args, layers_->own());
}

pc::DosBlock Dos::Allocate(uint32_t bytes) {
  if (memory_ == nullptr || bytes == 0) return {};
  uint32_t paragraphs = (bytes + 15) / 16;
  // First fit; each block is preceded by one paragraph, where DOS keeps its arena header.
  uint32_t candidate = kArenaFirstParagraph + 1;
  for (const auto& [first, length] : blocks_) {
    if (candidate + paragraphs + 1 <= first) break;
    candidate = first + length + 1;
  }
  if (candidate + paragraphs > kArenaEndParagraph) return {};
  blocks_.emplace_back(candidate, paragraphs);
  std::sort(blocks_.begin(), blocks_.end());
  uint8_t* data = memory_ + candidate * 16;
  std::memset(data, 0, paragraphs * 16);
  return pc::DosBlock{static_cast<uint16_t>(candidate), data};
}

void Dos::Free(pc::DosBlock block) {
  auto it = std::find_if(blocks_.begin(), blocks_.end(),
                         [&](const auto& b) { return b.first == block.segment; });
  if (it != blocks_.end()) blocks_.erase(it);
}

void Dos::RunExitChain() {
  // As the run-time does: take the handler, clear it, call it; a handler that wants the older
  // ones to run puts the one it saved back.
  for (int guard = 0; exitProc_ != nullptr && guard < 1000; ++guard) {
    pc::ExitProc next = exitProc_;
    exitProc_ = nullptr;
    next();
  }
}

}  // namespace platform
