// Filling the page's template with the browser build's files and the letter's parts.
#include "host_tools/letter/letter_web_page.h"

#include <zlib.h>

#include <map>

#include "host_tools/letter/page_text.h"
#include "host_tools/letter/replay_drive.h"
#include "platform/hosts/install_paths.h"

namespace host_tools {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBuildFolder = "letter-page";
constexpr const char* kTemplate = "letter_page.html";

std::optional<std::string> ReadText(const fs::path& path) {
  const auto bytes = ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// A script's text as it may stand inside <script>: no "</" that could end the element early.
std::string InScript(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '<' && i + 1 < text.size() && text[i + 1] == '/') out += "\\";
  }
  return out;
}

std::string Packed(const std::vector<uint8_t>& bytes) {
  return bytes.empty() ? std::string() : Base64(Deflated(bytes));
}

// Replaces every @@NAME@@ of the template in one pass, so nothing that is put in is read again.
std::string Fill(const std::string& page, const std::map<std::string, std::string>& values,
                 std::string& why) {
  std::string out;
  size_t at = 0;
  for (;;) {
    const size_t open = page.find("@@", at);
    if (open == std::string::npos) break;
    const size_t close = page.find("@@", open + 2);
    if (close == std::string::npos) break;
    const auto value = values.find(page.substr(open + 2, close - open - 2));
    if (value == values.end()) {
      why = "the page's template has an unknown place " + page.substr(open, close + 2 - open);
      return "";
    }
    out.append(page, at, open - at);
    out += value->second;
    at = close + 2;
  }
  out.append(page, at, std::string::npos);
  return out;
}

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
  if (!page || !module || !host || !worklet || !wasm) {
    why = "the letter page's build in " + folder.string() + " is incomplete";
    return "";
  }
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
  return Fill(*page, values, why);
}

std::string Base64(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    const uint32_t group =
        (bytes[i] << 16) | (left > 1 ? bytes[i + 1] << 8 : 0) | (left > 2 ? bytes[i + 2] : 0);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += left > 1 ? kDigits[(group >> 6) & 63] : '=';
    out += left > 2 ? kDigits[group & 63] : '=';
  }
  return out;
}

std::vector<uint8_t> Deflated(const std::vector<uint8_t>& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

}  // namespace host_tools
