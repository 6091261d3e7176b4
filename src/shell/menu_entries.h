// The main menu's title and seven entries: text, place and the procedure each one runs.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace shell {

struct MenuEntry {
  std::string_view text;
  uint8_t column;
  void (*run)();
};

constexpr uint8_t kMenuEntryCount = 7;
constexpr std::string_view kMenuTitle = "+ Menu +";
constexpr uint8_t kMenuTitleColumn = 35;
constexpr uint8_t kMenuTitleRow = 7;

// Entry k (1-7) is MenuEntries()[k - 1]; it lies on text row k + 11.
const std::array<MenuEntry, kMenuEntryCount>& MenuEntries();

}  // namespace shell
