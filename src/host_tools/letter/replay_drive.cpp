// The replay's temporary drive and the program's files it is filled from.
#include "host_tools/letter/replay_drive.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/hosts/install_paths.h"

namespace host_tools {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::optional<fs::path> FindIn(const fs::path& folder, const std::string& name) {
  std::error_code error;
  if (fs::is_regular_file(folder / name, error)) return folder / name;
  const std::string wanted = Lower(name);
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (Lower(it->path().filename().string()) == wanted && fs::is_regular_file(it->path(), error))
      return it->path();
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> FindProgramFile(const std::string& name) {
  std::error_code error;
  if (auto here = FindIn(fs::current_path(error), name)) return here;
  const fs::path self = platform::ThisExecutable();
  if (self.empty()) return std::nullopt;
  if (auto beside = FindIn(self.parent_path(), name)) return beside;
  // Installed: the shipped folder beside the bin folder, else the system's.
  if (auto shipped = platform::ShippedFolderOf(self))
    if (auto found = FindIn(*shipped, name)) return found;
  return FindIn(kSystemShippedFolder, name);
}

platform::WriteProtection ProgramFilesProtection() {
  std::error_code error;
  platform::WriteProtection shipped = platform::WriteProtection::ShippedIn(fs::current_path(error));
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) shipped.Add(platform::WriteProtection::ShippedIn(self.parent_path()));
  if (const auto installed = platform::ShippedFolderOf(self)) shipped.Protect(*installed);
  shipped.Protect(kSystemShippedFolder);
  return shipped;
}

ReplayDrive::~ReplayDrive() {
  if (root_.empty()) return;
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

bool ReplayDrive::Create(std::string& error) {
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "quillbox-letter-XXXXXX").string();
  if (ec || ::mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a temporary folder for the replay";
    return false;
  }
  root_ = pattern;
  return true;
}

bool ReplayDrive::CopyIn(const fs::path& from, const std::string& name, std::string& error) {
  std::error_code ec;
  fs::copy_file(from, root_ / name, fs::copy_options::overwrite_existing, ec);
  if (ec) error = "cannot copy " + from.string() + ": " + ec.message();
  return !ec;
}

bool ReplayDrive::WriteIn(const std::vector<uint8_t>& bytes, const std::string& name,
                          std::string& error) {
  std::ofstream out(root_ / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) error = "cannot write the replay's " + name;
  return static_cast<bool>(out);
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace host_tools
