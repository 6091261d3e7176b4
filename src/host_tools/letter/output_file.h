// An output of the tool: checked before any work, written under a temporary name beside it and
// put in its place only when complete, so that a failed or interrupted export leaves an older
// file of that name as it was.
#pragma once

#include <string>

namespace host_tools {

class OutputFile {
 public:
  explicit OutputFile(std::string path) : path_(std::move(path)) {}
  ~OutputFile();  // removes the temporary file unless it was committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& path() const { return path_; }
  // An existing regular file that may be written, or a new name in a folder that may be written
  // to; false with the reason.
  bool Check(std::string& why) const;
  // Makes the temporary file; write to temporary() from then on.
  bool Begin(std::string& why);
  const std::string& temporary() const { return temporary_; }
  // Puts the written file in place of path().
  bool Commit(std::string& why);

 private:
  std::string path_;
  std::string temporary_;
};

// Whether two paths name the same file, existing or not.
bool SamePath(const std::string& a, const std::string& b);

}  // namespace host_tools
