// DOS file names over a host folder: 8.3 validation and normalisation, wildcard matching, and
// the listing of a host directory under DOS names (with stable NAME~1.EXT aliases).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dosnames {

// One entry of a host directory as DOS sees it.
struct Entry {
  std::string dosName;  // upper case 8.3 ("README.TXT", "LONGNA~1.TXT")
  std::filesystem::path hostPath;
  uint8_t attribute = 0;  // 10h directory, 20h archive, 01h read-only, 02h hidden
  uint32_t size = 0;
};

// The characters DOS sees in a host name: the UTF-8 name decoded and each character given its
// code page 437 code. Nothing when a character has no such code or the name is not UTF-8 (the
// name is then shown through an alias).
std::optional<std::string> DosCharsOfHostName(std::string_view hostName);
// The host name of a new DOS name: its code page 437 characters written as UTF-8.
std::string HostNameOfDosName(std::string_view dosName);

// True for a character DOS accepts in a file name (letters are accepted in either case).
bool IsNameChar(char c);

// Normalises one path component as DOS does: upper case, base cut to 8 and extension to 3
// characters. Empty when the component holds a character DOS refuses, more than one dot, or no
// base name. "." and ".." are returned unchanged.
std::optional<std::string> NormaliseComponent(std::string_view component);

// DOS wildcard match of an upper-case 8.3 name against a pattern such as "*.*", "*.MOD", "A?C".
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The entries of a host directory under DOS names, sorted by DOS name. Host names that are not
// valid 8.3 names get aliases assigned in host-name order, so the same folder always gives the
// same aliases. Symbolic links that lead outside root are left out. root must be canonical.
std::vector<Entry> ListDirectory(const std::filesystem::path& directory,
                                 const std::filesystem::path& root);

// The entry ListDirectory would give under dosName (an upper-case 8.3 name), or nothing. A name
// that is its own host name is found without listing the directory.
std::optional<Entry> FindEntry(const std::filesystem::path& directory, std::string_view dosName,
                               const std::filesystem::path& root);

}  // namespace platform::dosnames
