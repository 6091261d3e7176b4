// Listing, directory strings and selection moves of the file browser.
#include "letters/browser_listing.h"

#include <algorithm>
#include <array>

#include "letters/letter_keys.h"
#include "platform/pc.h"

DirectoryEntry* BrowserList() {
  static std::array<DirectoryEntry, kDirectoryListEntries> own{};
  return DirectoryList != nullptr ? DirectoryList : own.data();
}

namespace {

bool Listed(const pc::FindData& found, bool modMode) {
  if (!modMode) return true;
  return found.attribute == kPlainDirectory || found.name.find(".MOD") != std::string::npos;
}

void Store(DirectoryEntry& entry, const pc::FindData& found) {
  const size_t length = std::min(found.name.size(), sizeof entry.name);
  entry = DirectoryEntry{};
  entry.length = static_cast<uint8_t>(length);
  std::copy_n(found.name.begin(), length, entry.name);
  entry.attribute = found.attribute;
}

}  // namespace

int ListDirectory(std::string_view directory, bool modMode) {
  DirectoryEntry* list = BrowserList();
  int count = 0;
  pc::FindData found;
  const std::string pattern = std::string(directory) + "*.*";
  for (int error = pc::DosFindFirst(pattern, 0x30, found); error == 0 && count < kMaxListed;
       error = pc::DosFindNext(found)) {
    if (Listed(found, modMode)) Store(list[count++], found);
  }
  return count;
}

std::string EntryName(const DirectoryEntry& entry) {
  return std::string(entry.name, std::min<size_t>(entry.length, sizeof entry.name));
}

std::string DirectoryOf(std::string_view path) {
  const size_t slash = path.rfind('\\');
  if (slash == std::string_view::npos) return {};
  return std::string(path.substr(0, slash + 1));
}

std::string ParentDirectory(std::string_view directory) {
  if (directory.empty()) return {};
  // From the character before the trailing backslash back to the first backslash found; cut
  // from there up to the final character.
  const size_t slash = directory.substr(0, directory.size() - 1).rfind('\\');
  if (slash == std::string_view::npos) return std::string(directory);
  return std::string(directory.substr(0, slash)) + directory.back();
}

std::string ChildDirectory(std::string_view directory, std::string_view name) {
  std::string child = std::string(directory) + std::string(name) + "\\";
  if (child.size() > kMaxDirectoryLength) child.resize(kMaxDirectoryLength);
  return child;
}

BarChange MoveSelection(BrowserCursor& cursor, uint8_t scan) {
  if (cursor.count <= 0) return BarChange::kNone;
  const int last = cursor.count - 1;
  const int old = cursor.selection;
  bool forward = false;
  switch (scan) {
    case kScanDown:
      cursor.selection = std::min(old + 1, last);
      forward = true;
      break;
    case kScanUp:
      cursor.selection = std::max(old - 1, 0);
      break;
    case kScanRight:
      if (old + kPageRows <= last) cursor.selection = old + kPageRows;
      forward = true;
      break;
    case kScanLeft:
      if (old - kPageRows >= 0) cursor.selection = old - kPageRows;
      break;
    default:
      return BarChange::kNone;
  }
  if (forward && cursor.selection - cursor.top > kPageEntries - 1) {
    cursor.top += kPageRows;
    return BarChange::kScrollForward;
  }
  if (!forward && cursor.selection < cursor.top) {
    cursor.top -= kPageRows;
    return BarChange::kScrollBack;
  }
  return cursor.selection == old ? BarChange::kNone : BarChange::kMove;
}
