// A file of the host written whole or not at all: checked before any work, written under a
// temporary name beside its place and put in its place only when complete, so that a failed or
// interrupted write leaves no partial file under its name (and an older file of that name as it
// was).
#pragma once

#include <string>

namespace platform {

class OutputFile {
 public:
  explicit OutputFile(std::string path) : path_(std::move(path)) {}
  ~OutputFile();  // removes the temporary file unless it was committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& path() const { return path_; }
  // An existing plain file that may be written (a file whose mode lets no one write it is
  // refused, whoever runs the program), or a new name in a folder that may be written to;
  // false with the reason.
  bool Check(std::string& why) const;
  // A character device (/dev/null) is written directly: it cannot be replaced.
  // Makes the temporary file; write to temporary() from then on.
  bool Begin(std::string& why);
  const std::string& temporary() const { return temporary_; }
  // Puts the written file in place of path().
  bool Commit(std::string& why);
  // Removes the temporary file: nothing is put in place.
  void Discard();

 private:
  bool IsDevice() const;
  std::string path_;
  std::string temporary_;
  bool direct_ = false;
};

// Whether two paths name the same file, existing or not (links and other spellings included).
bool SamePath(const std::string& a, const std::string& b);

}  // namespace platform
