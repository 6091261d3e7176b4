#include "platform/dos/drive_layers.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/pc.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

// The host path of parts under root, case-insensitively and never above root; the last
// component need not exist. Empty when a component is malformed, a directory on the way is
// missing, or the host holds something there that DOS must not see (a link out).
fs::path ResolveUnder(const fs::path& root, const std::vector<std::string>& parts) {
  fs::path dir = root;
  int depth = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    auto name = dosnames::NormaliseComponent(parts[i]);
    if (!name) return {};
    if (*name == ".") {
      if (last) return dir;
      continue;
    }
    if (*name == "..") {
      if (depth == 0) return {};  // never above the drive's root
      dir = dir.parent_path();
      --depth;
      if (last) return dir;
      continue;
    }
    const std::optional<dosnames::Entry> entry = dosnames::FindEntry(dir, *name, root);
    if (!entry) {
      std::error_code ec;
      const fs::path host = dir / dosnames::HostNameOfDosName(*name);
      if (!last || fs::symlink_status(host, ec).type() != fs::file_type::not_found) return {};
      return host;
    }
    if (!last && (entry->attribute & pc::kAttrDirectory) == 0) return {};
    dir = entry->hostPath;
    ++depth;
  }
  return dir;
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

bool IsDirectory(const fs::path& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

}  // namespace

std::optional<std::vector<std::string>> SplitDosPath(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') {
    if (std::toupper(static_cast<unsigned char>(path[0])) != 'C') return std::nullopt;
    path.remove_prefix(2);
  }
  std::vector<std::string> parts;
  std::string current;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

DriveLayers::DriveLayers(const fs::path& own, const fs::path& shipped)
    : own_(own), shipped_(shipped) {}

DriveLayers::Place DriveLayers::Locate(const std::vector<std::string>& parts) const {
  fs::path own = ResolveUnder(own_, parts);
  if (shipped_.empty() || Exists(own)) return {own, false};
  fs::path shipped = ResolveUnder(shipped_, parts);
  if (Exists(shipped)) return {shipped, true};
  // A new name: where its directory is.
  if (!own.empty()) return {own, false};
  return {shipped, !shipped.empty()};
}

std::optional<DriveLayers::Listing> DriveLayers::List(const std::vector<std::string>& parts) const {
  const fs::path own = ResolveUnder(own_, parts);
  const fs::path shipped = shipped_.empty() ? fs::path() : ResolveUnder(shipped_, parts);
  const bool ownListed = IsDirectory(own), shippedListed = IsDirectory(shipped);
  // A name the user's folder holds as a file hides the shipped directory of that name.
  if (!ownListed && (Exists(own) || !shippedListed)) return std::nullopt;
  Listing listing;
  listing.root = ownListed ? own == own_ : shipped == shipped_;
  std::vector<dosnames::Entry>& entries = listing.entries;
  if (ownListed) entries = dosnames::ListDirectory(own, own_);
  if (!shippedListed) return listing;
  const auto byName = [](const dosnames::Entry& a, const dosnames::Entry& b) {
    return a.dosName < b.dosName;
  };
  const size_t ownCount = entries.size();
  for (auto& e : dosnames::ListDirectory(shipped, shipped_)) {
    const auto ownEnd = entries.begin() + static_cast<std::ptrdiff_t>(ownCount);
    if (std::binary_search(entries.begin(), ownEnd, e, byName)) continue;
    e.attribute |= pc::kAttrReadOnly;
    entries.push_back(std::move(e));
  }
  std::sort(entries.begin(), entries.end(), byName);
  return listing;
}

}  // namespace platform
