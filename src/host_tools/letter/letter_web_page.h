// The letter's web page: one HTML file that replays the letter in the program itself, built for
// the browser (letter-page/ beside this tool: the module, its scripts and the page's template),
// with the letter, the data file and the song packed in, a poster of the finished page and the
// letter's text. It needs nothing else: no other file, no network.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host_tools/page_template/page_template.h"

namespace host_tools {

// At most this many bytes, however long the letter.
constexpr uint64_t kLargestWebPage = 2 * 1024 * 1024;

struct WebPageParts {
  std::string title;
  std::string player;  // "sb", "gus" or "none"
  std::optional<int> font;
  uint64_t frames = 0;  // the replay's frames
  std::vector<uint8_t> letter, datafile, song, posterPng;
  std::string text;  // the page's characters as UTF-8
};

// The folder of the browser build's files (beside this tool), or nullopt with the reason.
std::optional<std::filesystem::path> FindWebPageBuild(std::string& why);

// The page's HTML from the build's files in folder; empty with the reason when one is missing.
std::string MakeWebPage(const std::filesystem::path& folder, const WebPageParts& parts,
                        std::string& why);

}  // namespace host_tools
