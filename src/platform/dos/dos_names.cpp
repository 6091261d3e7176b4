#include "platform/dos/dos_names.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <system_error>

#include "platform/dos/write_protection.h"
#include "platform/support/cp437.h"

namespace platform::dosnames {
namespace fs = std::filesystem;

namespace {

char Upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

// The host name's characters in code page 437; characters without a code are left out when
// lossy, and make the result empty otherwise.
std::optional<std::string> Cp437Chars(std::string_view hostName, bool lossy) {
  std::string out;
  for (char32_t c : platform::DecodeUtf8(hostName)) {
    auto code =
        c < 0x80 ? std::optional<uint8_t>(static_cast<uint8_t>(c)) : platform::Cp437FromUnicode(c);
    // Codes below 80h stand for ASCII only: CP437's pictures of control codes are no name.
    if (code && (*code >= 0x80 || c < 0x80)) {
      out += static_cast<char>(*code);
    } else if (!lossy) {
      return std::nullopt;
    }
  }
  return out;
}

// Whether a host name is already a valid 8.3 name (in any letter case), needing no alias.
bool IsShortName(std::string_view name) {
  if (name == "." || name == "..") return false;
  auto chars = DosCharsOfHostName(name);
  if (!chars) return false;
  auto normal = NormaliseComponent(*chars);
  return normal && *normal == UpperAscii(*chars);
}

std::string KeepNameChars(std::string_view s, size_t limit) {
  std::string out;
  for (char c : s) {
    if (out.size() == limit) break;
    if (c != '.' && IsNameChar(c)) out += Upper(c);
  }
  return out;
}

// The numbered aliases of one folder. Each NAME~N.EXT takes the lowest N whose alias is not
// taken yet; as names are only ever added to taken, the search for a stem goes on from where
// its last alias was found instead of from 1, which keeps a folder of thousands of similar long
// names linear.
class AliasMaker {
 public:
  explicit AliasMaker(std::set<std::string>& taken) : taken_(taken) {}

  // Assigns and takes the alias of a long host name.
  std::string Take(std::string_view hostName) {
    std::string_view name = hostName;
    while (!name.empty() && name.front() == '.') name.remove_prefix(1);
    // Split before converting: a stem of characters without a CP437 code leaves no dot behind.
    size_t dot = name.rfind('.');
    std::string stem = Cp437Chars(name.substr(0, dot), true).value_or("");
    std::string ext = dot == std::string_view::npos
                          ? ""
                          : KeepNameChars(Cp437Chars(name.substr(dot + 1), true).value_or(""), 3);
    std::string base = KeepNameChars(stem, 8);
    if (base.empty()) base = "FILE";
    int& n = next_.try_emplace(base + "." + ext, 1).first->second;  // neither part holds a dot
    for (;; ++n) {
      std::string tail = "~" + std::to_string(n);
      std::string candidate = base.substr(0, 8 - tail.size()) + tail;
      if (!ext.empty()) candidate += "." + ext;
      if (taken_.insert(candidate).second) {
        ++n;
        return candidate;
      }
    }
  }

 private:
  std::set<std::string>& taken_;
  std::map<std::string, int> next_;  // per stem and extension: the lowest N not known taken
};

bool InsideRoot(const fs::path& path, const fs::path& root) {
  std::error_code ec;
  fs::path real = fs::weakly_canonical(path, ec);
  if (ec) return false;
  auto [rootEnd, realIt] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  return rootEnd == root.end();
}

struct HostItem {
  std::string hostName;
  fs::path path;
  struct stat info {};
};

// Whether DOS sees a host item at all: a file or a directory (links followed), never a dangling
// link or a link that leads out of the drive.
bool Visible(HostItem& item, bool isLink, const fs::path& root) {
  if (::stat(item.path.c_str(), &item.info) != 0) return false;
  if (isLink && !InsideRoot(item.path, root)) return false;
  return S_ISDIR(item.info.st_mode) || S_ISREG(item.info.st_mode);
}

Entry EntryOf(const HostItem& item, std::string dosName) {
  const struct stat& info = item.info;
  Entry e{std::move(dosName), item.path, 0, 0};
  e.attribute = S_ISDIR(info.st_mode) ? 0x10 : 0x20;
  if (IsReadOnlyMode(info.st_mode)) e.attribute |= 0x01;
  if (item.hostName.front() == '.') e.attribute |= 0x02;  // Unix hidden files stay hidden
  e.size =
      S_ISDIR(info.st_mode) ? 0 : static_cast<uint32_t>(std::min<off_t>(info.st_size, UINT32_MAX));
  return e;
}

}  // namespace

std::optional<std::string> DosCharsOfHostName(std::string_view hostName) {
  return Cp437Chars(hostName, false);
}

std::string HostNameOfDosName(std::string_view dosName) {
  std::string out;
  for (char c : dosName)
    platform::AppendUtf8(out, platform::UnicodeFromCp437(static_cast<uint8_t>(c)));
  return out;
}

bool IsNameChar(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u >= 128) return true;
  if (std::isalnum(u)) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

std::optional<std::string> NormaliseComponent(std::string_view component) {
  if (component == "." || component == "..") return std::string(component);
  size_t dot = component.find('.');
  std::string_view base = component.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? "" : component.substr(dot + 1);
  if (base.empty() || ext.find('.') != std::string_view::npos) return std::nullopt;
  for (char c : component)
    if (c != '.' && !IsNameChar(c)) return std::nullopt;
  std::string out = UpperAscii(base.substr(0, 8));
  if (!ext.empty()) out += "." + UpperAscii(ext.substr(0, 3));
  return out;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // Both sides as the 11-character FCB form: '*' fills the rest of its field with '?'.
  auto fcb = [](std::string_view s, bool isPattern) {
    std::string out(11, ' ');
    size_t dot = s == "." || s == ".." ? std::string_view::npos : s.rfind('.');
    std::string_view fields[2] = {s.substr(0, dot),
                                  dot == std::string_view::npos ? "" : s.substr(dot + 1)};
    const size_t widths[2] = {8, 3};
    size_t at = 0;
    for (int f = 0; f < 2; ++f) {
      size_t i = 0;
      for (char c : fields[f]) {
        if (i == widths[f]) break;
        if (isPattern && c == '*') {
          while (i < widths[f]) out[at + i++] = '?';
          break;
        }
        out[at + i++] = Upper(c);
      }
      at += widths[f];
    }
    return out;
  };
  std::string n = fcb(name, false);
  std::string p = fcb(pattern, true);
  for (size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

std::vector<Entry> ListDirectory(const fs::path& directory, const fs::path& root) {
  std::vector<HostItem> items;
  std::error_code ec;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    HostItem item{it->path().filename().string(), it->path(), {}};
    if (Visible(item, fs::is_symlink(it->symlink_status()), root)) items.push_back(std::move(item));
  }
  std::sort(items.begin(), items.end(),
            [](const HostItem& a, const HostItem& b) { return a.hostName < b.hostName; });

  std::vector<std::string> names(items.size());
  std::set<std::string> taken;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!IsShortName(items[i].hostName)) continue;
    std::string upper = UpperAscii(*DosCharsOfHostName(items[i].hostName));
    if (taken.insert(upper).second) names[i] = upper;
  }
  AliasMaker aliases(taken);
  std::vector<Entry> entries;
  entries.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    if (names[i].empty()) names[i] = aliases.Take(items[i].hostName);
    entries.push_back(EntryOf(items[i], std::move(names[i])));
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.dosName < b.dosName; });
  return entries;
}

std::optional<Entry> FindEntry(const fs::path& directory, std::string_view dosName,
                               const fs::path& root) {
  // A host item named exactly dosName owns that name without a listing: every other host name
  // DOS would show under it differs only in letter case, and upper case sorts first.
  HostItem item{HostNameOfDosName(dosName), directory / HostNameOfDosName(dosName), {}};
  std::error_code ec;
  if (IsShortName(item.hostName) && UpperAscii(*DosCharsOfHostName(item.hostName)) == dosName &&
      Visible(item, fs::is_symlink(fs::symlink_status(item.path, ec)), root))
    return EntryOf(item, std::string(dosName));
  for (auto& e : ListDirectory(directory, root))
    if (e.dosName == dosName) return std::move(e);
  return std::nullopt;
}

}  // namespace platform::dosnames
