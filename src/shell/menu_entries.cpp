// The one place that says which procedure each menu entry runs.
#include "shell/menu_entries.h"

#include "letters/letters.h"
#include "shell/shell_state.h"
#include "tools/tools.h"

namespace shell {

namespace {
void RequestQuit() {
  QuitRequested = true;
}

constexpr std::array<MenuEntry, kMenuEntryCount> kEntries = {{
    {"Make a letter", 34, letters::ComposeLetter},
    {"Read a letter", 34, letters::ReadLetter},
    {"Append to a letter", 31, letters::AppendLetter},
    {"Change Music", 34, tools::ChooseMusic},
    {"Change Charset", 33, tools::ChooseCharset},
    {"DOS-Shell", 36, tools::RunDosShell},
    {"Exit program", 34, RequestQuit},
}};
}  // namespace

const std::array<MenuEntry, kMenuEntryCount>& MenuEntries() {
  return kEntries;
}

}  // namespace shell
