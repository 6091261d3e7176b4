// quillbox-letter's commands, for its main and its benchmark.
#pragma once

#include <string>

#include "host_tools/letter/letter_options.h"

namespace host_tools {

// Exit codes: written; a letter, data file or song that cannot be read, or a failed replay; a bad
// command line or an output that cannot be written (refused before any work).
constexpr int kWritten = 0, kFailed = 1, kRefused = 2;

// Says text on stderr as the tool's own line and returns code.
int Say(int code, const std::string& text);

// info: the report on stdout.
int RunInfo(const LetterOptions& options);
// png, text and gif.
int RunExport(const LetterOptions& options);

}  // namespace host_tools
