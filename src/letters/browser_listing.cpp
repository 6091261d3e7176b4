// Listing, directory strings and selection moves of the file browser.
#include "letters/browser_listing.h"

#include <algorithm>
#include <array>

#include "letters/letter_keys.h"
#include "platform/pc.h"

namespace letters {

shell::DirectoryEntry* BrowserList() {
  static std::array<shell::DirectoryEntry, shell::kDirectoryListEntries> own{};
  return shell::DirectoryList != nullptr ? shell::DirectoryList : own.data();
}

namespace {

bool Listed(const pc::FindData& found, bool modMode) {
  if (!modMode) return true;
  return found.attribute == kPlainDirectory || found.name.find(".MOD") != std::string::npos;
}

void Store(shell::DirectoryEntry& entry, const pc::FindData& found) {
  const size_t length = std::min(found.name.size(), sizeof entry.name);
  entry = shell::DirectoryEntry{};
  entry.length = static_cast<uint8_t>(length);
  std::copy_n(found.name.begin(), length, entry.name);
  entry.attribute = found.attribute;
}

}  // namespace

int ListDirectory(std::string_view directory, bool modMode) {
  shell::DirectoryEntry* list = BrowserList();
  int count = 0;
  pc::FindData found;
  const std::string pattern = std::string(directory) + "*.*";
  for (int error = pc::DosFindFirst(pattern, 0x30, found); error == 0 && count < kMaxListed;
       error = pc::DosFindNext(found)) {
    if (Listed(found, modMode)) Store(list[count++], found);
  }
  return count;
}

std::string EntryName(const shell::DirectoryEntry& entry) {
  return std::string(entry.name, std::min<size_t>(entry.length, sizeof entry.name));
}

}  // namespace letters
