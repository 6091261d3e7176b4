// Filling the page's template with the browser build's files and the letter's parts.
#include "host_tools/letter/letter_web_page.h"

#include <map>

#include "host_tools/letter/page_text.h"
#include "host_tools/letter/replay_drive.h"
#include "platform/hosts/install_paths.h"

namespace host_tools {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBuildFolder = "letter-page";
constexpr const char* kTemplate = "letter_page.html";

// Gives nullopt only when ReadWholeFile does, so MakeWebPage can tell a failed read from a file
// that is merely empty.
std::optional<std::string> ReadText(const fs::path& path) {
  const auto bytes = ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// The player's name goes between the quotes unescaped, so it must hold no quote or backslash. With
// "sb", font 3 and 500 frames the result is {"player": "sb", "font": 3, "frames": 500}; without a
// font the value is a bare null.
std::string ReplayJson(const WebPageParts& parts) {
  return "{\"player\": \"" + parts.player +
         "\", \"font\": " + (parts.font ? std::to_string(*parts.font) : "null") +
         ", \"frames\": " + std::to_string(parts.frames) + "}";
}

}  // namespace

std::optional<fs::path> FindWebPageBuild(std::string& why) {
  std::error_code error;
  const fs::path self = platform::ThisExecutable();
  std::vector<fs::path> folders = {self.parent_path() / kBuildFolder};
  // Installed: in the shipped folder beside the bin folder.
  if (const auto shipped = platform::ShippedFolderOf(self))
    folders.push_back(*shipped / kBuildFolder);
  // The folder beside the executable comes first and wins over the installed one. An unknown
  // executable path rules out both, and passing error makes an absent folder count as no match
  // instead of throwing. Only the template is looked for here; MakeWebPage finds out whether the
  // other files are there.
  for (const fs::path& folder : folders)
    if (!self.empty() && fs::is_regular_file(folder / kTemplate, error)) return folder;
  why = "this build has no letter page (" + folders.front().string() +
        "): configure it with the release preset or -DQUILLBOX_LETTER_PAGE=ON";
  return std::nullopt;
}

std::string MakeWebPage(const fs::path& folder, const WebPageParts& parts, std::string& why) {
  const auto page = ReadText(folder / kTemplate);
  const auto module = ReadText(folder / "letter_page.js");
  const auto host = ReadText(folder / "browser_host.js");
  const auto worklet = ReadText(folder / "browser_audio.js");
  const auto wasm = ReadWholeFile(folder / "letter_page.wasm");
  // One missing file fails the whole page before any value is built, and the empty string is the
  // sign of failure.
  if (!page || !module || !host || !worklet || !wasm) {
    why = "the letter page's build in " + folder.string() + " is incomplete";
    return "";
  }
  // Each value is encoded for the place it lands in: title and text as HTML, so "A & B" becomes "A
  // &amp; B", scripts and JSON through InScript, binary data through Packed.
  const std::map<std::string, std::string> values = {
      {"TITLE", EscapeHtml(parts.title)},
      {"POSTER", "data:image/png;base64," + Base64(parts.posterPng)},
      {"TEXT", EscapeHtml(parts.text)},
      {"WORKLET_JS", InScript(*worklet)},
      {"MODULE_JS", InScript(*module)},
      {"HOST_JS", InScript(*host)},
      {"WASM", Packed(*wasm)},
      {"LETTER", Packed(parts.letter)},
      {"DATAFILE", Packed(parts.datafile)},
      {"SONG", Packed(parts.song)},
      {"REPLAY", InScript(ReplayJson(parts))},
  };
  return FillTemplate(*page, values, why);
}

}  // namespace host_tools
