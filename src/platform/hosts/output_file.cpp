// Checking, writing and committing an output.
#include "platform/hosts/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/dos/write_protection.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

fs::path FolderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

}  // namespace

bool SamePath(const std::string& a, const std::string& b) {
  std::error_code error;
  if (fs::exists(a, error) && fs::exists(b, error)) return fs::equivalent(a, b, error);
  return fs::weakly_canonical(fs::absolute(a, error), error) ==
         fs::weakly_canonical(fs::absolute(b, error), error);
}

OutputFile::~OutputFile() {
  Discard();
}

void OutputFile::Discard() {
  if (!temporary_.empty() && !direct_) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool OutputFile::IsDevice() const {
  struct stat info {};
  return ::stat(path_.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

bool OutputFile::Check(std::string& why) const {
  struct stat info {};
  if (::stat(path_.c_str(), &info) == 0) {
    if (S_ISCHR(info.st_mode)) {
      if (::access(path_.c_str(), W_OK) == 0) return true;
      why = std::strerror(errno);
      return false;
    }
    if (!S_ISREG(info.st_mode)) {
      why = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a plain file";
      return false;
    }
    // The mode bits count for root too, whom access(2) lets write anything.
    if (IsReadOnlyMode(info.st_mode)) {
      why = "the file is read-only";
      return false;
    }
    if (::access(path_.c_str(), W_OK) != 0) {
      why = std::strerror(errno);
      return false;
    }
  }
  // The file is written beside its place and renamed, so the folder must take new names.
  const fs::path folder = FolderOf(path_);
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    why = "there is no folder " + folder.string();
    return false;
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    why = "the folder " + folder.string() + " may not be written";
    return false;
  }
  return true;
}

bool OutputFile::Begin(std::string& why) {
  // A device (/dev/null) takes the bytes as they come; it has no folder to rename in.
  direct_ = IsDevice();
  if (direct_) {
    temporary_ = path_;
    return true;
  }
  std::string name =
      (FolderOf(path_) / ("." + fs::path(path_).filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  // As a file created the ordinary way would be: read and write for all, less the umask.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  temporary_ = name;
  return true;
}

bool OutputFile::Commit(std::string& why) {
  if (direct_) {
    temporary_.clear();
    return true;
  }
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    why = std::strerror(errno);
    return false;
  }
  temporary_.clear();
  return true;
}

}  // namespace platform
