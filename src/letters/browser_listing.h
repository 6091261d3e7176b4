// The file browser's parts apart from its screen loop: reading a directory into the
// DirectoryList, the directory string's changes, and how a key moves the selection over a page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/shared_resources.h"

namespace letters {

constexpr int kMaxListed = 1000;
constexpr int kPageEntries = 60;
constexpr int kPageRows = 15;
constexpr size_t kMaxDirectoryLength = 67;
constexpr size_t kMaxPathLength = 79;
constexpr uint8_t kPlainDirectory = 0x10;

// The list the browser fills: the shell's DirectoryList, or a block of the same size of its own
// when the shell has none.
shell::DirectoryEntry* BrowserList();

// Fills BrowserList() from directory (ending in a backslash) with the entries DOS finds for
// "*.*" under attribute mask 30h, at most 1000; in mod mode only plain directories and names
// containing ".MOD". Returns the count. A directory that cannot be read lists nothing.
int ListDirectory(std::string_view directory, bool modMode);

std::string EntryName(const shell::DirectoryEntry& entry);

// The directory part of a full path, with its trailing backslash ("" when it has none).
std::string DirectoryOf(std::string_view path);
// directory without its last name: "C:\A\B\" gives "C:\A\". A directory with no name left to
// remove is returned unchanged.
std::string ParentDirectory(std::string_view directory);
// directory + name + "\", cut to 67 characters.
std::string ChildDirectory(std::string_view directory, std::string_view name);

// The selection over one listing.
struct BrowserCursor {
  int count = 0;
  int selection = 0;
  int top = 0;  // first index on the page, a multiple of 15
};

enum class BarChange : uint8_t { kNone, kMove, kScrollForward, kScrollBack };

// Applies Down, Up, Right or Left (by scan code) to the cursor; other keys change nothing. The
// selection never leaves the listing (it stays 0 on an empty one). Scrolls move top by one page
// column.
BarChange MoveSelection(BrowserCursor& cursor, uint8_t scan);

}  // namespace letters
