// The file browser's directory strings and selection moves.
#include <algorithm>

#include "letters/browser_listing.h"
#include "letters/letter_keys.h"

namespace letters {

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

}  // namespace letters
