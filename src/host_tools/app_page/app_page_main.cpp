// quillbox-app-page: makes quillbox.html, the whole program in one offline web page, from the
// browser build's files (the program's module, the browser host's scripts, the page's template,
// and the letter page's parts for "Share as page") and the files the program ships on its drive.
// Usage: quillbox-app-page BROWSER_BUILD DRIVE OUT.html
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host_tools/page_template/page_template.h"

namespace fs = std::filesystem;

namespace {

std::optional<std::vector<uint8_t>> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The shipped files as a JSON object of drive paths ("MUSIC/EVENING.MOD") and packed bytes.
std::optional<std::string> ShippedFiles(const fs::path& drive, std::string& why) {
  std::vector<std::string> names = {"Datafile.qbx", "Datamod.QBX"};
  std::error_code error;
  std::vector<std::string> songs;
  for (const auto& entry : fs::directory_iterator(drive / "MUSIC", error))
    if (entry.is_regular_file()) songs.push_back("MUSIC/" + entry.path().filename().string());
  std::sort(songs.begin(), songs.end());
  names.insert(names.end(), songs.begin(), songs.end());
  std::string json = "{";
  for (const std::string& name : names) {
    const auto bytes = ReadBytes(drive / name);
    if (!bytes) {
      why = "cannot read " + (drive / name).string();
      return std::nullopt;
    }
    if (json.size() > 1) json += ",\n";
    json += "\"" + name + "\": \"" + host_tools::Packed(*bytes) + "\"";
  }
  return json + "}";
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "quillbox-app-page: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: quillbox-app-page BROWSER_BUILD DRIVE OUT.html\n");
    return 2;
  }
  const fs::path build = argv[1];
  const fs::path drive = argv[2];
  const fs::path out = argv[3];
  std::map<std::string, std::vector<uint8_t>> parts;
  for (const char* name :
       {"quillbox_page.html", "quillbox_app.js", "quillbox_app.wasm", "browser_host.js",
        "browser_audio.js", "letter_page.html", "letter_page.js", "letter_page.wasm"}) {
    auto bytes = ReadBytes(build / name);
    if (!bytes) return Fail("the browser build has no " + (build / name).string());
    parts[name] = std::move(*bytes);
  }
  auto text = [&](const char* name) { return std::string(parts[name].begin(), parts[name].end()); };
  std::string why;
  const auto shipped = ShippedFiles(drive, why);
  if (!shipped) return Fail(why);
  const std::map<std::string, std::string> values = {
      {"MODULE_JS", host_tools::InScript(text("quillbox_app.js"))},
      {"HOST_JS", host_tools::InScript(text("browser_host.js"))},
      {"WORKLET_JS", host_tools::InScript(text("browser_audio.js"))},
      {"WASM", host_tools::Packed(parts["quillbox_app.wasm"])},
      {"SHIPPED", host_tools::InScript(*shipped)},
      {"LETTER_TEMPLATE", host_tools::Packed(parts["letter_page.html"])},
      {"LETTER_MODULE_JS", host_tools::Packed(parts["letter_page.js"])},
      {"LETTER_WASM", host_tools::Packed(parts["letter_page.wasm"])},
  };
  const std::string page = host_tools::FillTemplate(text("quillbox_page.html"), values, why);
  if (page.empty()) return Fail(why);
  const fs::path temporary = out.string() + ".part";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << page;
    file.close();
    if (!file) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return Fail("cannot write " + out.string());
    }
  }
  std::error_code error;
  fs::rename(temporary, out, error);
  if (error) return Fail("cannot write " + out.string() + ": " + error.message());
  return 0;
}
